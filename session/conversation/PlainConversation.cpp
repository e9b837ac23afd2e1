// SPDX-License-Identifier: GPL-3.0-or-later
// Each reply names what was done ("OKsetname", "OKsetPIN", "OK<rate>"); there are no
// queries to read a value back with.
#include "CommandSetLimits.h"
#include "LatinDigits.h"
#include "ModuleCommands.h"
#include "ModuleRates.h"
#include "ModuleReplies.h"
#include "RateMends.h"
#include "SetConversations.h"
#include "Steps.h"

namespace {

using Outcomes::Setting;
using Effect = Outcomes::OtherSetReply::Effect;
using Mend = Outcomes::OtherSetReply::Mend;
using ReadBack = Outcomes::Confirmed::ReadBack;

// "OK+Set:<name>" to the own set's "AT+NAME<name>": an "OK+" module took it.
bool okPlusTookName(ConversationState& state, const std::u16string& reply,
                    const std::u16string& name) {
    // okPlusSetValue gives an optional, so `same` is true only when the reply holds a value and
    // that value equals `name`; it decides TookName or TookOtherName.
    const bool same = ModuleReplies::okPlusSetValue(reply) == name;
    // The set is taken before the outcome is said, so later requests go out in the "OK+" set's
    // commands.
    state.takeSet(CommandSet::OkPlus);
    state.say(Outcomes::OtherSetReply{CommandSet::OkPlus, CommandSet::Plain, reply,
                                      same ? Effect::TookName : Effect::TookOtherName, std::nullopt,
                                      Mend::NotNeeded, state.lineRate()});
    // The module did take a name, yet the request still fails, because the reply was not of the
    // set the command went out in.
    return false;
}

} // namespace

namespace PlainConversation {

Script<bool> setName(ConversationState& state, std::u16string name) {
    // The value is checked against the own set's limits first; a refusal is said and nothing is
    // written.
    if (Steps::refused(state, CommandSetLimits::nameRefusal(CommandSet::Plain, name)))
        co_return false;
    const auto heard = co_await Steps::heard(state, ModuleCommands::setName(name));
    // Steps::heard has already said the Silence, so nothing more is said here.
    if (!heard)
        co_return false;
    // The "OK+Set:" form is checked before the exact own-set reply, so an "OK+" module is reported
    // as OtherSetReply and not as Unexpected.
    if (ModuleReplies::okPlusSetValue(*heard))
        co_return okPlusTookName(state, *heard, name);
    if (*heard != u"OKsetname")
        co_return Steps::unexpected(state, *heard);
    Steps::confirmed(state, Setting::Name, name, ReadBack::NotReported);
    co_return true;
}

Script<bool> setPin(ConversationState& state, std::u16string pin) {
    if (Steps::refused(state, CommandSetLimits::pinRefusal(CommandSet::Plain, pin)))
        co_return false;
    const auto heard = co_await Steps::heard(state, ModuleCommands::setPin(pin));
    if (!heard)
        co_return false;
    // Unlike setName, there is no "OK+" check here: any reply but "OKsetPIN", an "OK+Set:" one
    // included, is Unexpected.
    if (*heard != u"OKsetPIN")
        co_return Steps::unexpected(state, *heard);
    Steps::confirmed(state, Setting::Pin, pin, ReadBack::NotReported);
    co_return true;
}

Script<bool> setModuleRate(ConversationState& state, int rate) {
    if (Steps::refused(state, CommandSetLimits::rateRefusal(CommandSet::Plain, rate)))
        co_return false;
    // The command carries the rate's position as ModuleRates gives it, not the baud number, and
    // both optionals are dereferenced unchecked.
    const int position = *ModuleRates::positionOf(rate);
    const auto heard = co_await Steps::heard(state, *ModuleCommands::setBaudRate(position));
    if (!heard)
        co_return false;
    // An "OK+" module stored some rate for its next power-up; mendOkPlusRate tries to put back the
    // line's rate and always ends false.
    if (ModuleReplies::okPlusSetValue(*heard))
        co_return co_await RateMends::mendOkPlusRate(state, *heard);
    const std::optional<int> named = ModuleReplies::plainRate(*heard);
    if (!named)
        co_return Steps::unexpected(state, *heard);
    // Example: asked for 115200 on a line at 9600, the reply "OK9600" gives "the module names 9600
    // baud, not the 115200 asked for (it kept its rate)".
    if (*named != rate)
        co_return Steps::unexpected(state, *heard,
                                    "the module names " + std::to_string(*named) +
                                        " baud, not the " + std::to_string(rate) + " asked for" +
                                        (*named == state.lineRate() ? " (it kept its rate)" : ""));
    // The rate is confirmed as its digits, e.g. 57600 becomes u"57600".
    Steps::confirmed(state, Setting::ModuleRate, digitsOf(rate), ReadBack::NotReported);
    co_return true;
}

Script<bool> readInfo(ConversationState& state) {
    const auto heard = co_await Steps::heard(state, ModuleCommands::version());
    if (!heard)
        co_return false;
    // A reply that plainVersion can't read as a version fails the request as Unexpected.
    const std::optional<std::u16string> version = ModuleReplies::plainVersion(*heard);
    if (!version)
        co_return Steps::unexpected(state, *heard);
    // The version is text only, so `number` stays empty.
    state.say(Outcomes::InfoValue{"version", *version, std::nullopt});
    co_return true;
}

} // namespace PlainConversation

Script<bool> setNameOnAtSets(ConversationState& state, std::u16string name) {
    // The two sets take the same names: one byte a character.
    if (Steps::refused(state, CommandSetLimits::nameRefusal(CommandSet::Plain, name)))
        co_return false;
    const auto heard = co_await Steps::heard(state, ModuleCommands::setName(name));
    if (!heard)
        co_return false;
    // "OKsetname" settles the own set; the set is taken and said before Confirmed, so the driver
    // learns the set before the setting.
    if (*heard == u"OKsetname") {
        state.takeSet(CommandSet::Plain);
        state.say(Outcomes::SetFound{CommandSet::Plain});
        Steps::confirmed(state, Setting::Name, name, ReadBack::NotReported);
        co_return true;
    }
    const std::optional<std::u16string> taken = ModuleReplies::okPlusSetValue(*heard);
    if (!taken)
        co_return Steps::unexpected(state, *heard);
    // An "OK+Set:" reply settles the "OK+" set, and it is taken and said even when the name then
    // differs.
    state.takeSet(CommandSet::OkPlus);
    state.say(Outcomes::SetFound{CommandSet::OkPlus});
    if (*taken != name)
        co_return Steps::unexpected(state, *heard, "not the value asked for");
    // The "OK+" set can report the name, so the result comes from readBack, which queries it and
    // compares it with `name`.
    co_return co_await OkPlusConversation::readBack(state, Setting::Name, name);
}
