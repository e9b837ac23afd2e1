// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "PortDetails.h"
#include "PosixPortList.h"

#include <filesystem>
#include <string>
#include <vector>

// Where a port's details are read. Tests point these at a fake tree.
struct PortDetailSources {
    std::string sysClassTty = "/sys/class/tty";
    std::string serialByIdDir = "/dev/serial/by-id";
    std::string ttyDrivers = "/proc/tty/drivers"; // the kernel's tty drivers and their numbers
};

// The details of one port (a device path or a link to one); never throws.
std::vector<PortDetail> describePosixPort(const std::string& port,
                                          const PortDetailSources& sources);

// Whether the tty behind `port` (a device path or a link to one) belongs to the
// kernel's rfcomm driver: its device number, from sysfs, in that driver's range of
// the driver table. The node's name alone would not do (a registered link has its
// own), and its sysfs folder has a `device` only while the link is up.
bool isPosixBluetoothLink(const std::string& port, const PortDetailSources& sources);
