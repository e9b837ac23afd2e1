// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ModuleDialogue.h"

// send: the text, checked as a name is before the port opens, goes out as it stands
// with its line end (CR LF by default with --command-set crlf), and nothing before
// it. Any reply is an answer; silence says its likely causes.
ExitStatus runSend(ModuleDialogue& dialogue);
