// SPDX-License-Identifier: GPL-3.0-or-later
#include "Steps.h"

namespace Steps {

Script<std::optional<std::u16string>> heard(ConversationState& state, std::u16string command) {
    // The command is asked with its default wait; only `answered` decides silence, whatever the
    // text.
    ConversationState::Reply reply = co_await state.ask(command);
    if (!reply.answered) {
        // The probes list is left empty, as a Silence after a command has it.
        state.say(Outcomes::Silence{{}, reply.commandLeft});
        co_return std::nullopt;
    }
    co_return std::move(reply.text);
}

bool unexpected(ConversationState& state, std::u16string reply, std::string why) {
    // `why` defaults to empty; no held or expected value is given.
    state.say(Outcomes::Unexpected{std::move(reply), std::move(why), std::nullopt, {}});
    return false;
}

void confirmed(ConversationState& state, Outcomes::Setting setting, std::u16string value,
               Outcomes::Confirmed::ReadBack readBack, std::u16string readBackReply,
               bool readAtNewRate) {
    state.say(Outcomes::Confirmed{setting, std::move(value), readBack, std::move(readBackReply),
                                  readAtNewRate});
}

bool readBackDiffers(ConversationState& state, std::u16string reply, std::u16string held,
                     std::u16string expected) {
    // Unlike unexpected(), this fills `held` and `expected` so the outcome shows what the module
    // holds.
    state.say(Outcomes::Unexpected{std::move(reply), {}, std::move(held), std::move(expected)});
    return false;
}

bool refused(ConversationState& state, const std::optional<std::string>& why) {
    if (why)
        state.say(Outcomes::Refused{*why});
    // True only when a reason was given; with none, nothing is said.
    return why.has_value();
}

} // namespace Steps
