// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

// The serial ports of this computer present now, as names a TComPort opens, sorted
// alphabetically without regard to case. A source that can't be read adds nothing;
// never throws. Where they come from is the operating system's own (link/posix,
// link/windows).
std::vector<std::string> listSerialPorts();

// The order of the port list: ASCII letters compared without regard to case
// ("COM10" before "COM2", "rfcomm0" before "ttyS0"); names equal but for case then
// by byte, so the order is always the same.
void sortPortNames(std::vector<std::string>& names);
// The comparison sortPortNames sorts by: whether `a` comes before `b`.
bool portNameBefore(const std::string& a, const std::string& b);
