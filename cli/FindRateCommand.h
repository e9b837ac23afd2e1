// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ModuleDialogue.h"

// find-rate: the probe at each rate of the given set's table (of every set's with auto),
// lowest first, the line's rate changed in place (no reopen, so a board that resets on
// DTR is not reset at each rate). Only the given set's probe with --command-set; with
// auto, "AT" and, after its silence, the CR LF probe for the quiet line's short wait. A
// rate the port can't run is skipped and said, not taken for a silent module.
ExitStatus runFindRate(ModuleDialogue& dialogue);
