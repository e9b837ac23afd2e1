// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

// What the system knows about a serial port that helps a person tell it from the
// others: each a label and a value, in a fixed order, only those known. On Linux:
// "driver", "usb" (vendor:product), "serial", "product", "by-id" (the
// /dev/serial/by-id name), "target" (where a registered link leads); on Windows:
// "device" (the driver's device name in the serial-device map).
struct PortDetail {
    std::string label;
    std::string value;
    bool operator==(const PortDetail&) const = default;
};

struct PortDescription {
    std::string port; // as listSerialPorts() names it
    std::vector<PortDetail> details;
};

// listSerialPorts(), each with its details; never throws.
std::vector<PortDescription> describeSerialPorts();
