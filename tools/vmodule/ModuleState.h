// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// The command sets a played module can take.
enum class ModuleCommandSet {
    Plain, // this program's: no terminator, a pause ends a command
    CrLf,  // each command ended by CR LF: "AT+NAME=<name>", "AT+PSWD=<pin>", queries
    OkPlus // no terminator, "OK+Set:<value>"; its rate applies at the next power-up
};

// How a module of the OkPlus set answers its queries: "OK+Get:<value>" or, as other
// firmware does, "OK+<KEY>:<value>" ("OK+NAME:<name>").
enum class OkPlusQueryForm { Get, Key };

// Which version query a module of the OkPlus set answers: most firmware answers
// "AT+VERS?", some only "AT+VERR?", and some neither.
enum class OkPlusVersionQuery { Vers, Verr, None };

// What a played module holds, so its queries report what was set and tests can
// check it. Plain data, changed only by the command sets' answers.
struct ModuleState {
    std::string name;
    std::string pin;
    std::string version;
    std::string address; // 12 hex digits, upper case; each set shows it its own way
    int role = 0;        // CrLf: 0 slave, 1 master, 2 slave loop
    // CrLf: the data mode's rate (AT+UART); OkPlus: the rate it takes at the next
    // power-up. Plain doesn't use it: its rate changes at once.
    int storedRate = 9600;
    int stopBits = 0; // CrLf: AT+UART's second and third fields
    int parity = 0;

    bool operator==(const ModuleState&) const = default;
};
