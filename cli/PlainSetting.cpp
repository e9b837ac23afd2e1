// SPDX-License-Identifier: GPL-3.0-or-later
// This program's own set: each reply names what was done ("OKsetname", "OKsetPIN",
// "OK<rate>"); it has no queries to read a value back with.
#include "LatinDigits.h"
#include "ModuleCommands.h"
#include "ModuleRates.h"
#include "ModuleReplies.h"
#include "RateMending.h"
#include "SetSteps.h"

namespace {

ExitStatus setRate(ModuleDialogue& dialogue, int rate) {
    // `rate` must be in ModuleRates' table, since its position is dereferenced, and the command
    // carries that position rather than the baud.
    const int position = *ModuleRates::positionOf(rate);
    const ModuleDialogue::Heard heard = dialogue.ask(*ModuleCommands::setBaudRate(position));
    if (!heard.answered())
        return heard.status;
    // A reply in OK+Set form shows an OK+ module that stored a code for its next power-up, which
    // mendOkPlusRate tries to undo.
    if (ModuleReplies::okPlusSetValue(heard.text))
        return mendOkPlusRate(dialogue, heard.text);
    const std::optional<int> named = ModuleReplies::plainRate(heard.text);
    if (!named)
        return dialogue.unexpected(heard.text);
    if (*named != rate)
        return dialogue.unexpected(
            heard.text, "the module names " + std::to_string(*named) + " baud, not the " +
                            std::to_string(rate) + " asked for" +
                            (*named == dialogue.lineRate() ? " (it kept its rate)" : ""));
    // The note follows only when the module names exactly the rate that was asked for.
    dialogue.report().note("the module talks at " + std::to_string(rate) +
                           " baud from now on: give --baud " + std::to_string(rate) +
                           " to talk to it");
    return ExitStatus::Success;
}

} // namespace

ExitStatus setOnPlain(ModuleDialogue& dialogue, const SetValues& values) {
    // Name, PIN and rate go out in that order, and the first failure ends the whole run with its
    // status.
    if (values.name) {
        const ModuleDialogue::Heard heard = dialogue.ask(ModuleCommands::setName(*values.name));
        if (!heard.answered())
            return heard.status;
        // A reply in OK+Set form reveals an OK+ module; the value it holds is compared with the
        // name asked for to tell whether the module took that name.
        if (ModuleReplies::okPlusSetValue(heard.text))
            return revealedSet(dialogue, heard.text, CommandSet::OkPlus,
                               ModuleReplies::okPlusSetValue(heard.text) == values.name
                                   ? "it took the name"
                                   : "it took another name");
        if (heard.text != u"OKsetname")
            return dialogue.unexpected(heard.text);
    }
    if (values.pin) {
        const ModuleDialogue::Heard heard = dialogue.ask(ModuleCommands::setPin(*values.pin));
        if (!heard.answered())
            return heard.status;
        // Plain replies are fixed words, so anything but "OKsetPIN" is unexpected.
        if (heard.text != u"OKsetPIN")
            return dialogue.unexpected(heard.text);
    }
    // The rate goes last, so its status is the result of the whole run.
    if (values.moduleRate)
        return setRate(dialogue, *values.moduleRate);
    return ExitStatus::Success;
}
