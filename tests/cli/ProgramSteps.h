// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "VirtualModule.h"

#include <string>

// What quenlo-btctl prints, for the tests that run it against the virtual module.

// A step, ended by its line end: what was sent and the reply (quoted) or "no reply".
inline std::string step(const std::string& sent, const std::string& reply) {
    return "\"" + sent + "\" -> " + reply + "\n";
}

// The CR LF set's probe as the program prints it.
inline const std::string kLineEndProbe = "\\x0D\\x0AAT\\x0D\\x0A";

// A module of `set` at `rate`.
inline VirtualModule::Options moduleOf(VirtualModule::CommandSet set, int rate = 9600) {
    VirtualModule::Options options;
    options.commandSet = set;
    options.moduleBaudRate = rate;
    return options;
}
