// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "VirtualModule.h"

#include <stdexcept>
#include <string>

// The command line of quenlo-vmodule.
struct ProgramOptions {
    std::string linkName = "quenlo-vmodule";
    int baudRate = 9600;
    int quietGapMs = 40;
    int guardTimeMs = 0;
    VirtualModule::CommandSet commandSet = VirtualModule::CommandSet::Plain;
    bool quotedPin = false;                                                       // crlf only
    VirtualModule::QueryForm queryForm = VirtualModule::QueryForm::Get;           // okplus only
    VirtualModule::VersionQuery versionQuery = VirtualModule::VersionQuery::Vers; // okplus only
    bool okPlusCrLf = false;                                                      // okplus only
    bool uartAtOnce = false;                                                      // crlf only
    bool keepsRate = false;                                                       // plain only
    bool stream = false;
    bool answerInPieces = false;
    bool showHelp = false;
    bool showVersion = false;
};

struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Throws UsageError for an unknown option, a missing or bad value, a link name
// that is not one plain file name, or an option of another command set than the one
// chosen.
ProgramOptions parseProgramOptions(int argc, const char* const* argv);

// The module these options play: its rate, pace, command set and variant, and how it
// answers. The link name and what is done with its events are the caller's.
VirtualModule::Options moduleOptions(const ProgramOptions& options);

const char* usageText();

// "quenlo-vmodule <version>" and a line end.
std::string versionText();
