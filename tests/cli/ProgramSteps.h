// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "VirtualModule.h"

#include <string>
#include <vector>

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

// What the probe prints for a module of this program's own set: "OK" to "AT", no
// reply to either form of the "OK+" set's version query, the set. `atRate`: " (at N baud)" where
// each step names its rate (find-rate).
inline std::string plainProbeSteps(const std::string& atRate = "") {
    return step("AT", "\"OK\"" + atRate) + step("AT+VERS?", "no reply" + atRate) +
           step("AT+VERR?", "no reply" + atRate) + "command set: plain\n";
}

// The probes that find a module of `set` at the line's rate, without a given set: "AT",
// then the version queries that tell the own set from "OK+" (the own set answers
// neither), or, after silence, the CR LF probe.
inline std::vector<std::string> probesOf(VirtualModule::CommandSet set) {
    switch (set) {
    case VirtualModule::CommandSet::Plain:
        return {"AT", "AT+VERS?", "AT+VERR?"};
    case VirtualModule::CommandSet::OkPlus:
        return {"AT", "AT+VERS?"};
    case VirtualModule::CommandSet::CrLf:
        break;
    }
    return {"AT", "\r\nAT\r\n"};
}

// The commands as one run of bytes, for a test where the program waits out a silence
// between two of them: the module splits what it hears at a quiet gap as it reads it,
// and on a loaded machine two writes a silence apart can reach its reader together,
// so only the bytes and their order are the program's to answer for.
inline std::string joined(const std::vector<std::string>& commands) {
    std::string bytes;
    for (const std::string& command : commands)
        bytes += command;
    return bytes;
}
