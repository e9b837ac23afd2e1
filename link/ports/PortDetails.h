// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

// What the system knows about a serial port that helps a person tell it from the
// others: each a label and a value, in a fixed order, only those known. On Linux:
// "driver", "usb" (vendor:product), "serial", "product", "by-id" (the
// /dev/serial/by-id name), "target" (where a registered link leads), and for a bound
// Bluetooth port "address" and "channel" (the module's address and RFCOMM channel,
// which tell two bound modules apart); on Windows:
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

// Whether `port` is a serial link over Bluetooth (Linux: an rfcomm tty; Windows: a
// Bluetooth modem's COM port). Over the radio the computer's line rate never reaches
// the module, which answers at any rate the port is set to. False when the system
// can't tell; never throws.
bool isBluetoothLink(const std::string& port);
