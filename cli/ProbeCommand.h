// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ModuleDialogue.h"

// What probe, set and info begin with: the port opened at the invocation's line rate,
// "AT" written as it opens (not with a given CR LF set, whose probe is another), and the
// module's set found, cross-checked with the other sets' probes after a silence.
ExitStatus openAndFindSet(ModuleDialogue& dialogue);
