// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ModuleDialogue.h"

// info: the probe, then every value the module's set can report, each a "KEY: value"
// line (in JSON a member of "info"). A query that fails is said and the next one is
// still asked; the status is then that of the last failure.
ExitStatus runInfo(ModuleDialogue& dialogue);
