// SPDX-License-Identifier: GPL-3.0-or-later
#include "RateMends.h"

#include "LatinDigits.h"
#include "ModuleCommands.h"
#include "ModuleRates.h"
#include "ModuleReplies.h"
#include "OkPlusCommands.h"
#include "Steps.h"

namespace RateMends {

namespace {

using Mend = Outcomes::OtherSetReply::Mend;
using Effect = Outcomes::OtherSetReply::Effect;

// From now on the requests go out in the set the reply showed.
bool shown(ConversationState& state, Outcomes::OtherSetReply said) {
    // Every path through both mends ends here: the shown set is taken, OtherSetReply said, and the
    // request fails.
    state.takeSet(said.shown);
    state.say(std::move(said));
    return false;
}

// A mend that got another reply than its set's confirmation (said), or none.
bool mendFailed(ConversationState& state, const std::optional<std::u16string>& heard,
                Outcomes::OtherSetReply said) {
    // A wrong reply is said as Unexpected before the OtherSetReply; a silence was already said by
    // Steps::heard.
    if (heard)
        Steps::unexpected(state, *heard);
    said.mend = Mend::Failed;
    return shown(state, std::move(said));
}

} // namespace

Script<bool> mendOkPlusRate(ConversationState& state, std::u16string reply) {
    // The line's rate is read before anything is sent; it is the rate the mend restores.
    const int lineRate = state.lineRate();
    // A reply without a value, or a code outside the table, leaves `stored` empty, so `rate` in
    // the outcome is empty too.
    const std::optional<int> stored =
        OkPlusCommands::rateOfCode(ModuleReplies::okPlusSetValue(reply).value_or(u""));
    // The outcome starts as NotPossible and is changed only once a mend has been confirmed.
    Outcomes::OtherSetReply said{CommandSet::OkPlus,
                                 *state.commandSet(),
                                 reply,
                                 Effect::StoredRate,
                                 stored,
                                 Mend::NotPossible,
                                 lineRate};
    const std::optional<std::u16string> keep = OkPlusCommands::setBaudRate(lineRate);
    // No "OK+" command for the line's rate: nothing more is sent and the outcome stays
    // NotPossible.
    if (!keep)
        co_return shown(state, std::move(said));
    const std::optional<std::u16string> heard = co_await Steps::heard(state, *keep);
    // The confirmation expected is "OK+Set:" followed by the line rate's code in digits.
    const std::u16string code = digitsOf(*OkPlusCommands::codeOf(lineRate));
    if (!heard || ModuleReplies::okPlusSetValue(*heard) != code)
        co_return mendFailed(state, heard, std::move(said));
    state.say(Outcomes::Mended{CommandSet::OkPlus, *keep, lineRate, stored, lineRate});
    said.mend = Mend::Done;
    co_return shown(state, std::move(said));
}

Script<bool> mendPlainRate(ConversationState& state, std::u16string reply, int rate) {
    const int lineRate = state.lineRate();
    Outcomes::OtherSetReply said{
        CommandSet::Plain, *state.commandSet(), reply, Effect::RunsAtRate, rate, Mend::NotPossible,
        lineRate};
    // The module already runs at the line's rate, so there is nothing to undo: KeptRate,
    // NotNeeded.
    if (rate == lineRate) {
        said.effect = Effect::KeptRate;
        said.mend = Mend::NotNeeded;
        co_return shown(state, std::move(said));
    }
    const std::optional<int> position = ModuleRates::positionOf(lineRate);
    if (!position)
        co_return shown(state, std::move(said));
    state.changeLineRate(rate);
    const std::u16string command = *ModuleCommands::setBaudRate(*position);
    const std::optional<std::u16string> heard = co_await Steps::heard(state, command);
    // On failure the port is left at `rate`, where the module now runs.
    if (!heard || ModuleReplies::plainRate(*heard) != lineRate)
        co_return mendFailed(state, heard, std::move(said)); // it runs at `rate` still
    state.changeLineRate(lineRate);
    // `ranAt` records the rate the module ran at before the mend.
    state.say(Outcomes::Mended{CommandSet::Plain, command, lineRate, std::nullopt, rate});
    said.mend = Mend::Done;
    co_return shown(state, std::move(said));
}

} // namespace RateMends
