// SPDX-License-Identifier: GPL-3.0-or-later
// Each setting answers "OK+Set:<value>" and is read back; the rate is a code of the set's
// own table and applies from the next power-up.
#include "CommandSetLimits.h"
#include "LatinDigits.h"
#include "ModuleReplies.h"
#include "OkPlusCommands.h"
#include "RateMends.h"
#include "SetConversations.h"
#include "Steps.h"

#include <array>

namespace OkPlusConversation {

namespace {

using Outcomes::Setting;
using Query = OkPlusCommands::Query;
using Effect = Outcomes::OtherSetReply::Effect;
using Mend = Outcomes::OtherSetReply::Mend;

// ModuleRate, and any value the switch does not list, maps to the rate query.
Query queryOf(Setting setting) {
    switch (setting) {
    case Setting::Name:
        return Query::Name;
    case Setting::Pin:
        return Query::Pin;
    case Setting::ModuleRate:
        break;
    }
    return Query::BaudRate;
}

// The setting's reply: nothing after a silence (said), else the reply and, when it is
// in this set's form, the value in "OK+Set:<value>".
struct SetReply {
    std::optional<std::u16string> reply;
    // Engaged only when the reply is in this set's "OK+Set:" form; the set functions below treat
    // its absence as a reply in another form.
    std::optional<std::u16string> value;
};

Script<SetReply> set(ConversationState& state, std::u16string command) {
    const auto heard = co_await Steps::heard(state, std::move(command));
    if (!heard)
        co_return SetReply{};
    co_return SetReply{heard, ModuleReplies::okPlusSetValue(*heard)};
}

// The query must read `value` back; what is confirmed is `asked` (the rate of a code).
Script<bool> readBackAs(ConversationState& state, Setting setting, std::u16string value,
                        std::u16string asked) {
    // A silent query ends as false, and a reply without the setting's key is handed to
    // Steps::unexpected, whose result becomes this one.
    const auto held = co_await Steps::heard(state, OkPlusCommands::query(queryOf(setting)));
    if (!held)
        co_return false;
    const std::optional<std::u16string> read =
        ModuleReplies::okPlusValue(*held, OkPlusCommands::key(queryOf(setting)));
    if (!read)
        co_return Steps::unexpected(state, *held);
    if (*read != value)
        co_return Steps::readBackDiffers(state, *held, *read, value);
    // For a rate of 9600, the query reads back its code's digits while the confirmation says
    // "9600".
    Steps::confirmed(state, setting, std::move(asked));
    co_return true;
}

// The reply must hold the value asked for; false when it doesn't (said).
bool holdsValue(ConversationState& state, const SetReply& reply, const std::u16string& value) {
    // Dereferences both parts, so callers check reply.value first; a mismatch returns
    // Steps::unexpected's result.
    if (*reply.value == value)
        return true;
    return Steps::unexpected(state, *reply.reply, "not the value asked for");
}

} // namespace

Script<bool> readBack(ConversationState& state, Setting setting, std::u16string value) {
    // The value read back is also what is confirmed.
    co_return co_await readBackAs(state, setting, value, value);
}

Script<bool> setName(ConversationState& state, std::u16string name) {
    if (Steps::refused(state, CommandSetLimits::nameRefusal(CommandSet::OkPlus, name)))
        co_return false;
    const SetReply reply = co_await set(state, OkPlusCommands::setName(name));
    if (!reply.reply)
        co_return false;
    // Echoed in this set's form: the echo must match the name, and then the query reads it back.
    if (reply.value) {
        if (!holdsValue(state, reply, name))
            co_return false;
        co_return co_await readBackAs(state, Setting::Name, name, name);
    }
    // "OKsetname" is taken as a name set by a module of the Plain set. Later requests go out in
    // that set and the outcome says the name was taken, yet this request still ends as false.
    if (*reply.reply != u"OKsetname")
        co_return Steps::unexpected(state, *reply.reply);
    state.takeSet(CommandSet::Plain);
    state.say(Outcomes::OtherSetReply{CommandSet::Plain, CommandSet::OkPlus, *reply.reply,
                                      Effect::TookName, std::nullopt, Mend::NotNeeded,
                                      state.lineRate()});
    co_return false;
}

Script<bool> setPin(ConversationState& state, std::u16string pin) {
    if (Steps::refused(state, CommandSetLimits::pinRefusal(CommandSet::OkPlus, pin)))
        co_return false;
    const SetReply reply = co_await set(state, OkPlusCommands::setPin(pin));
    if (!reply.reply)
        co_return false;
    // A PIN reply in any other form is unexpected; only the name and rate requests handle another
    // set's reply.
    if (!reply.value)
        co_return Steps::unexpected(state, *reply.reply);
    if (!holdsValue(state, reply, pin))
        co_return false;
    co_return co_await readBackAs(state, Setting::Pin, pin, pin);
}

Script<bool> setModuleRate(ConversationState& state, int rate) {
    if (Steps::refused(state, CommandSetLimits::rateRefusal(CommandSet::OkPlus, rate)))
        co_return false;
    const SetReply reply = co_await set(state, *OkPlusCommands::setBaudRate(rate));
    if (!reply.reply)
        co_return false;
    if (reply.value) {
        // The echo and the read-back carry the set's code for the rate, while the confirmation
        // carries the rate's own digits.
        const std::u16string code = digitsOf(*OkPlusCommands::codeOf(rate));
        if (!holdsValue(state, reply, code))
            co_return false;
        co_return co_await readBackAs(state, Setting::ModuleRate, code, digitsOf(rate));
    }
    // A reply that reads as a Plain-set rate answer goes to RateMends with the rate it names.
    if (const std::optional<int> now = ModuleReplies::plainRate(*reply.reply))
        co_return co_await RateMends::mendPlainRate(state, *reply.reply, *now);
    co_return Steps::unexpected(state, *reply.reply);
}

Script<bool> readInfo(ConversationState& state) {
    bool allRead = true;
    struct Item {
        const char* key;
        Query query;
    };
    const std::array<Item, 4> items{Item{"name", Query::Name}, Item{"pin", Query::Pin},
                                    Item{"rate", Query::BaudRate}, Item{"address", Query::Address}};
    for (const Item& item : items) {
        const auto heard = co_await Steps::heard(state, OkPlusCommands::query(item.query));
        // Silence makes the result false, but the next item is still asked.
        if (!heard) {
            allRead = false;
            continue;
        }
        const std::optional<std::u16string> value =
            ModuleReplies::okPlusValue(*heard, OkPlusCommands::key(item.query));
        // Only the rate query converts its value. A code with no rate in the table counts as an
        // unexpected reply, and the InfoValue carries the code along with its rate.
        const std::optional<int> rate = value && item.query == Query::BaudRate
                                            ? OkPlusCommands::rateOfCode(*value)
                                            : std::nullopt;
        if (!value || (item.query == Query::BaudRate && !rate)) {
            allRead = Steps::unexpected(state, *heard);
            continue;
        }
        state.say(Outcomes::InfoValue{item.key, *value, rate});
    }
    // The version comes as it stands on most firmware, in the query's form on others;
    // some firmware know only the query's other form.
    std::optional<std::u16string> version;
    const std::array<Query, 2> forms{Query::Version, Query::VersionOtherForm};
    for (const Query query : forms) {
        // The first form that is answered ends the loop. The version is its value under the
        // query's key, or else the whole reply text. Silence is said only when the second form is
        // silent too.
        const ConversationState::Reply reply = co_await state.ask(OkPlusCommands::query(query));
        if (reply.answered) {
            version = ModuleReplies::okPlusValue(reply.text, OkPlusCommands::key(query))
                          .value_or(reply.text);
            break;
        }
        if (query == Query::VersionOtherForm)
            state.say(Outcomes::Silence{{}, reply.commandLeft});
    }
    // Both forms silent: false, whatever the other items gave.
    if (!version)
        co_return false;
    state.say(Outcomes::InfoValue{"version", *version, std::nullopt});
    co_return allRead;
}

} // namespace OkPlusConversation
