// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "PortList.h"

#include <string>
#include <vector>

// Where the serial ports of a POSIX system are looked up. Tests point these at a
// fake tree.
struct PortListSources {
    std::string sysClassTty = "/sys/class/tty";
    std::string devDir = "/dev";
    // The user's runtime folder for registered ports; empty: userSerialRuntimeDir().
    std::string runtimeSerialDir;
};

// The device paths of the serial ports found in `sources`: /dev/<name> for every tty
// with a device behind it (serial-core ports only with a UART), rfcomm ports always,
// and every link in the runtime folder that leads to a character device. Sorted by
// sortPortNames(); never throws.
std::vector<std::string> listSerialPorts(const PortListSources& sources);

// The runtime folder where a virtual port registers itself: $XDG_RUNTIME_DIR/serial
// when that is an absolute path, else /run/user/<uid>/serial.
std::string userSerialRuntimeDir();
