// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ProgramOptions.h"
#include "VirtualModule.h"

#include <string>

// How quenlo-vmodule shows what happens on the line, one line per event; the
// bytes received and replied as quotedLineBytes (LineText.h) shows them.

// "host opened the port (line at 9600 baud)", "received \"AT\"", "replied \"OK\"",
// "took the line \"AT\\x0D\\x0A\"" (the CR LF command set), ...
std::string describe(const VirtualModule::Event& event);

// The first line: "registered LINK -> DEVICE (module at 9600 baud)", with the command
// set when it is not this program's own, the firmware's variant and the guard time
// inside the brackets.
std::string describeStart(const VirtualModule& module, const ProgramOptions& options);
