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
};

// The details of one port (a device path or a link to one); never throws.
std::vector<PortDetail> describePosixPort(const std::string& port,
                                          const PortDetailSources& sources);
