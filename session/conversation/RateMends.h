// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ConversationState.h"

#include <string>

// A rate command that went to a module of another set than the one it was built for,
// mended at once where it can still be mended; both say OtherSetReply and are false.
namespace RateMends {

// The own set's "AT+BAUDn" answered "OK+Set:<code>": an "OK+" module stored the rate of
// that code for its next power-up. It stores the rate the line runs at now instead.
Script<bool> mendOkPlusRate(ConversationState& state, std::u16string reply);

// The "OK+" set's "AT+BAUD<code>" answered "OK<rate>": a module of the own set runs at
// `rate` already. It is talked to there and set back to the line's rate.
Script<bool> mendPlainRate(ConversationState& state, std::u16string reply, int rate);

} // namespace RateMends
