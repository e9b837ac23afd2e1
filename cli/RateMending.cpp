// SPDX-License-Identifier: GPL-3.0-or-later
#include "RateMending.h"

#include "LatinDigits.h"
#include "ModuleCommands.h"
#include "ModuleRates.h"
#include "ModuleReplies.h"
#include "OkPlusCommands.h"
#include "SetSteps.h"
#include "TerminalText.h"

namespace {

std::string baud(int rate) {
    return std::to_string(rate) + " baud";
}

} // namespace

// The reply's OK+Set code tells which rate the module stored for its next power-up; a code not in
// the table is named only as "a rate of its own table".
ExitStatus mendOkPlusRate(ModuleDialogue& dialogue, const std::u16string& reply) {
    const int lineRate = dialogue.lineRate();
    const std::optional<int> stored =
        OkPlusCommands::rateOfCode(ModuleReplies::okPlusSetValue(reply).value_or(u""));
    const std::string storedText = stored ? baud(*stored) : "a rate of its own table";
    const std::optional<std::u16string> keep = OkPlusCommands::setBaudRate(lineRate);
    // With no code for the line rate there is nothing to write back, so the set is revealed with
    // no mend tried.
    if (!keep)
        return revealedSet(dialogue, reply, CommandSet::OkPlus,
                           "it runs at " + storedText + " from its next power-up, and " +
                               baud(lineRate) + " is not in its table to set it back to");
    const ModuleDialogue::Heard heard = dialogue.ask(*keep);
    const std::u16string code = digitsOf(*OkPlusCommands::codeOf(lineRate));
    // The mend counts only when the reply holds the digits of the line rate's code, echoed back
    // the OK+ way.
    if (heard.answered() && ModuleReplies::okPlusSetValue(heard.text) == code) {
        dialogue.report().note("mended: " + utf8FromText(*keep) + " keeps the module at " +
                               baud(lineRate) +
                               ", the rate it runs at now, after its next "
                               "power-up (it had stored " +
                               storedText + ")");
        return revealedSet(dialogue, reply, CommandSet::OkPlus,
                           "it had stored " + storedText + " for its next power-up, now mended");
    }
    // Any other answer is reported as unexpected, but the function still returns revealedSet's
    // status.
    if (heard.answered())
        dialogue.unexpected(heard.text);
    return revealedSet(dialogue, reply, CommandSet::OkPlus,
                       "it runs at " + storedText +
                           " from its next power-up: the mend failed, set its rate with "
                           "--command-set okplus before you power it off");
}

// A Plain module that names another rate already runs at it; the same rate means nothing needs
// mending.
ExitStatus mendPlainRate(ModuleDialogue& dialogue, const std::u16string& reply, int rate) {
    const int lineRate = dialogue.lineRate();
    if (rate == lineRate)
        return revealedSet(dialogue, reply, CommandSet::Plain, "it kept its rate, " + baud(rate));
    const std::optional<int> position = ModuleRates::positionOf(lineRate);
    if (!position)
        return revealedSet(dialogue, reply, CommandSet::Plain,
                           "it runs at " + baud(rate) + " now, and " + baud(lineRate) +
                               " is not in its table to set it back to: talk to it with --baud " +
                               std::to_string(rate));
    // The port moves to the module's new rate first, since only there can the module hear the
    // command that sets it back.
    dialogue.setLineRate(rate);
    const ModuleDialogue::Heard heard = dialogue.ask(*ModuleCommands::setBaudRate(*position));
    const bool mended = heard.answered() && ModuleReplies::plainRate(heard.text) == lineRate;
    if (mended)
        dialogue.setLineRate(lineRate);
    else if (heard.answered())
        dialogue.unexpected(heard.text);
    if (mended)
        dialogue.report().note("mended: the module ran at " + baud(rate) +
                               " at once and was set back to " + baud(lineRate));
    return revealedSet(dialogue, reply, CommandSet::Plain,
                       mended ? "it ran at " + baud(rate) + " at once, now mended"
                              : "it runs at " + baud(rate) +
                                    " now: the mend failed, talk to it "
                                    "with --baud " +
                                    std::to_string(rate));
}
