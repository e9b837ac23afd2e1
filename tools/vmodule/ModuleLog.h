// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "VirtualModule.h"

#include <string>
#include <string_view>

// How quenlo-vmodule shows what happens on the line, one line per event.

// Bytes in double quotes: printable ASCII as it is, a backslash or quote escaped,
// every other byte as \xNN.
std::string shownBytes(std::string_view bytes);

// "host opened the port (line at 9600 baud)", "received \"AT\"", "replied \"OK\"", ...
std::string describe(const VirtualModule::Event& event);
