// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "CommandSet.h"
#include "ModuleCommands.h"

#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// What quenlo-btctl was asked to do.
struct Invocation {
    enum class Command { None, List, Probe, Set, Info, FindRate, Send };
    Command command = Command::None;
    std::string port;
    std::string text; // send's TEXT, UTF-8 as typed
    // --line-end; without it none, or CR LF with --command-set crlf
    std::optional<ModuleCommands::LineEnd> lineEnd;
    std::optional<CommandSet> commandSet; // --command-set; nothing: auto, found by the probe
    int lineRate = 9600;                  // --baud: the computer's side of the line
    std::optional<std::string> name;      // --name, UTF-8 as typed
    std::optional<std::string> pin;       // --pin
    std::optional<int> moduleRate;        // --module-rate, a rate of at least one command set
    std::chrono::milliseconds replyTimeout{1000};
    bool json = false;
    bool showHelp = false;
    bool showVersion = false;
};

struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The arguments after the program's name, as UTF-8. Throws UsageError for an unknown
// command or option, a missing or bad value, or a command without what it needs.
Invocation parseCommandLine(const std::vector<std::string>& arguments);
