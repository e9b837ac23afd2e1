// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ModuleDialogue.h"

// set: the values checked before the port opens (with --command-set against all that
// set's limits; with auto against what every set requires, and against the found
// set's limits once the probe has found it, before any command), then the found
// set's commands.
ExitStatus runSet(ModuleDialogue& dialogue);
