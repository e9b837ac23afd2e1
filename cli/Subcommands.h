// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "CommandLine.h"
#include "ExitStatus.h"
#include "TaskLoop.h"

#include <ostream>

// Runs list, probe, set, find-rate or send. The port's events run on `loop`; stopping the
// loop (Ctrl+C) ends the command, which closes the port before it returns
// Interrupted. A port error ends it with PortError; nothing escapes.
ExitStatus runSubcommand(const Invocation& invocation, TaskLoop& loop, std::ostream& out,
                         std::ostream& errors);
