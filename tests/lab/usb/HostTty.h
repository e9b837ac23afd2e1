// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <optional>
#include <string>

class TtyArrivals;

// The host's side of a gadget in the lab: dummy_hcd pairs each of its gadget
// controllers (dummy_udc.N) with a host controller (dummy_hcd.N), whose root hub
// is a USB bus of its own; whatever a gadget on dummy_udc.N becomes on the host is
// found on that bus, read from sysfs.

// The USB bus number of the host controller paired with `udc`; throws
// std::runtime_error when there is none (dummy_hcd not loaded with enough controllers).
int hostBusOf(const std::string& udc);

// A tty the host made for a device on one bus.
struct HostTty {
    std::string name; // ttyACM0, ttyUSB1
    int deviceNumber; // the USB device number: every plug-in is a new one
    std::string devicePath() const { return "/dev/" + name; }
};

// The tty of a device on `bus` now, if there is one.
std::optional<HostTty> hostTtyOn(int bus);

// Waits until a device on `bus` other than `before` (by number) has a tty that can be
// opened: its add uevent is among `arrivals`, which listened from before the plug-in.
// Throws std::runtime_error after `timeout`.
HostTty waitForNewHostTty(int bus, std::optional<int> before, TtyArrivals& arrivals,
                          std::chrono::milliseconds timeout);

// Waits until `bus` has no device with a tty any more; false after `timeout`.
bool waitForNoHostTty(int bus, std::chrono::milliseconds timeout);
