// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ConversationState.h"

#include <optional>
#include <string>

// The steps every set's requests are made of.
namespace Steps {

// The reply to `command` within the reply time-out; a silence is said (nothing).
Script<std::optional<std::u16string>> heard(ConversationState& state, std::u16string command);

// Says an unexpected reply; always false, the request's failure.
bool unexpected(ConversationState& state, std::u16string reply, std::string why = {});

// Says a setting confirmed, its value read back (or no query for it).
void confirmed(ConversationState& state, Outcomes::Setting setting, std::u16string value,
               Outcomes::Confirmed::ReadBack readBack = Outcomes::Confirmed::ReadBack::Matched,
               std::u16string readBackReply = {}, bool readAtNewRate = false);

// Says a value read back that differs from what was set; always false.
bool readBackDiffers(ConversationState& state, std::u16string reply, std::u16string held,
                     std::u16string expected);

// Says the set's refusal when there is one (CommandSetLimits); true when refused.
bool refused(ConversationState& state, const std::optional<std::string>& why);

} // namespace Steps
