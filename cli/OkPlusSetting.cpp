// SPDX-License-Identifier: GPL-3.0-or-later
// The "OK+" set: each setting answers "OK+Set:<value>" and is read back; its rate is
// a code of its own table and applies from the next power-up.
#include "LatinDigits.h"
#include "ModuleReplies.h"
#include "OkPlusCommands.h"
#include "RateMending.h"
#include "SetSteps.h"

namespace {

using Query = OkPlusCommands::Query;

// The setting's reply must hold `value`; then the query must read it back.
ExitStatus setAndReadBack(ModuleDialogue& dialogue, const std::u16string& command,
                          const std::u16string& value, Query query,
                          const std::function<ExitStatus(const std::u16string&)>& otherForm) {
    // The first reply can go three ways: no answer returns its status; a reply not in OK+Set form
    // goes to `otherForm`, which judges another set's reply; and an OK+Set form holding another
    // value is unexpected.
    const ModuleDialogue::Heard heard = dialogue.ask(command);
    if (!heard.answered())
        return heard.status;
    const std::optional<std::u16string> set = ModuleReplies::okPlusSetValue(heard.text);
    if (!set)
        return otherForm(heard.text);
    if (*set != value)
        return dialogue.unexpected(heard.text, "not the value asked for");
    // The query's reply is searched for the key of the same setting, and that value goes to
    // readBack together with the value that was set.
    return readBack(
        dialogue, OkPlusCommands::query(query),
        [query](const std::u16string& reply) {
            return ModuleReplies::okPlusValue(reply, OkPlusCommands::key(query));
        },
        value);
}

} // namespace

ExitStatus setOnOkPlus(ModuleDialogue& dialogue, const SetValues& values) {
    const auto unexpected = [&dialogue](const std::u16string& reply) {
        return dialogue.unexpected(reply);
    };
    // The steps go name, PIN, rate in that order, each only after the ones before succeeded; the
    // first failure is returned and later values are never sent.
    ExitStatus status = ExitStatus::Success;
    if (values.name)
        status = setAndReadBack(dialogue, OkPlusCommands::setName(*values.name), *values.name,
                                Query::Name, [&](const std::u16string& reply) {
                                    // "OKsetname" is the reply of this program's own set, so the
                                    // module took the name as a Plain module does; any other reply
                                    // not in OK+Set form is unexpected.
                                    if (reply != u"OKsetname")
                                        return unexpected(reply);
                                    return revealedSet(dialogue, reply, CommandSet::Plain,
                                                       "it took the name");
                                });
    if (status == ExitStatus::Success && values.pin)
        status = setAndReadBack(dialogue, OkPlusCommands::setPin(*values.pin), *values.pin,
                                Query::Pin, unexpected);
    if (status != ExitStatus::Success || !values.moduleRate)
        return status;
    // `moduleRate` must be a rate of the OK+ table, as both lookups are dereferenced; the value
    // expected back is the digits of the rate's code, not the baud.
    const int rate = *values.moduleRate;
    status = setAndReadBack(
        dialogue, *OkPlusCommands::setBaudRate(rate), digitsOf(*OkPlusCommands::codeOf(rate)),
        Query::BaudRate, [&](const std::u16string& reply) {
            // A reply that names a rate the Plain way shows a Plain module acted on the command at
            // once, so mendPlainRate tries to put it back at the line rate.
            const std::optional<int> now = ModuleReplies::plainRate(reply);
            return now ? mendPlainRate(dialogue, reply, *now) : unexpected(reply);
        });
    // The note only follows a confirmed rate, because the OK+ rate takes effect only after a power
    // cycle.
    if (status == ExitStatus::Success)
        dialogue.report().note("the module takes " + std::to_string(rate) +
                               " baud at its next power-up: power it off and on, then give "
                               "--baud " +
                               std::to_string(rate) + " to talk to it");
    return status;
}
