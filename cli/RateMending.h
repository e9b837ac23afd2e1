// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ModuleDialogue.h"

// A rate command that went to a module of another set than the one it was built
// for, mended at once where it can still be mended, and said.

// This program's "AT+BAUDn" answered "OK+Set:<code>": an "OK+" module stored the
// rate of that code for its next power-up. It stores the rate the line runs at
// now instead.
ExitStatus mendOkPlusRate(ModuleDialogue& dialogue, const std::u16string& reply);

// The "OK+" set's "AT+BAUD<code>" answered "OK<rate>": a module of this program's
// own set runs at `rate` already. It is talked to there and set back to the line's
// rate.
ExitStatus mendPlainRate(ModuleDialogue& dialogue, const std::u16string& reply, int rate);
