// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <string>

// Ports of the kernel's serial core (the 8250 family and the like) exist whether or
// not a UART sits behind them: ttyS0..ttyS31 are all there on most PCs.

// The tty's device is driven by serial8250, or (kernels from 6.5 on) is a port of the
// serial-base bus, whose driver is called "port".
bool isSerialCorePort(const std::filesystem::path& device);

// The port's `type` is not 0 (PORT_UNKNOWN); without that file, the TIOCGSERIAL
// query on the device node says so.
bool hasUart(const std::filesystem::path& sysfsTty, const std::string& devicePath);
