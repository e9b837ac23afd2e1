// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// The kernel's table of tty drivers (/proc/tty/drivers): which driver a tty's device
// number belongs to. Each line: name, node, major, minor or minor range ("0-255"),
// type.
inline constexpr const char* kRfcommDriver = "rfcomm";
inline constexpr const char* kTtyDriverTable = "/proc/tty/drivers";

// The name of the driver whose range holds `major`:`minor`; empty when none does or
// the table can't be read.
std::string ttyDriverName(unsigned major, unsigned minor,
                          const std::string& driverTable = kTtyDriverTable);
