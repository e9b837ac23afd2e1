#pragma once

#include <string>
#include <vector>

// Where the serial ports of this computer are looked up. Tests point these at
// a fake tree.
struct PortListSources {
    std::string sysClassTty = "/sys/class/tty";
    std::string devDir = "/dev";
    // The user's runtime folder for registered ports; empty: /run/user/<uid>/serial.
    std::string runtimeSerialDir;
};

// The device paths of the serial ports present now, sorted alphabetically without
// regard to case. A source that can't be read adds nothing; never throws.
std::vector<std::string> listSerialPorts(const PortListSources& sources = {});

// The runtime folder where a virtual port registers itself: /run/user/<uid>/serial.
std::string userSerialRuntimeDir();
