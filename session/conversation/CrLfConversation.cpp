// SPDX-License-Identifier: GPL-3.0-or-later
// Each setting answers "OK" CR LF and is read back with its query.
#include "CommandSetLimits.h"
#include "CrLfCommands.h"
#include "LatinDigits.h"
#include "ModuleReplies.h"
#include "SetConversations.h"
#include "Steps.h"

#include <array>
#include <vector>

namespace CrLfConversation {

namespace {

using Outcomes::Setting;
using Query = CrLfCommands::Query;
using ReadBack = Outcomes::Confirmed::ReadBack;

// Firmware that wants the PIN in quotes answers the plain form with this error.
constexpr char16_t kQuotedPinWanted[] = u"1D";

// The keys a query's answer may carry: "+PSWD:<pin>", or "+PIN:"<pin>"" from the
// firmware that wants it quoted.
std::vector<std::u16string_view> keysOf(Query query) {
    switch (query) {
    case Query::Name:
        return {u"NAME"};
    case Query::Pin:
        return {u"PSWD", u"PIN"};
    case Query::Uart:
        return {u"UART"};
    case Query::Version:
        return {u"VERSION"};
    case Query::Address:
        return {u"ADDR"};
    case Query::Role:
        return {u"ROLE"};
    }
    return {};
}

// "OK" CR LF to `command`; a `pin` refused for want of quotes goes again quoted.
// (Coroutines here take no default arguments and no optional ones: GCC 12 miscompiles
// some of those.)
Script<bool> setting(ConversationState& state, std::u16string command, std::u16string pin) {
    auto heard = co_await Steps::heard(state, std::move(command));
    if (heard && !pin.empty() && ModuleReplies::isCrLfError(*heard, kQuotedPinWanted))
        heard = co_await Steps::heard(state, CrLfCommands::setQuotedPin(pin));
    if (!heard)
        co_return false;
    if (!ModuleReplies::isCrLfOk(*heard))
        co_return Steps::unexpected(state, *heard);
    co_return true;
}

// The value asked back. The setting was taken, as its "OK" said: a module that refuses
// the query, or answers it with noise after moving to `newRate` at once, leaves it
// confirmed without its read-back, said as such. `newRate` 0: the rate stays.
Script<bool> readBack(ConversationState& state, Setting what, Query query, std::u16string expected,
                      std::u16string asked, int newRate) {
    const ConversationState::Reply first = co_await state.ask(CrLfCommands::query(query));
    if (first.answered && ModuleReplies::isCrLfError(first.text)) {
        Steps::confirmed(state, what, std::move(asked), ReadBack::Refused, first.text);
        co_return true;
    }
    std::optional<std::u16string> value =
        first.answered ? ModuleReplies::crLfValue(first.text, keysOf(query)) : std::nullopt;
    std::u16string heard = first.text;
    bool atNewRate = false;
    if (!value && newRate != 0 && (!first.answered || !ModuleReplies::holdsLineEnd(first.text))) {
        const int oldRate = state.lineRate();
        state.changeLineRate(newRate);
        const ConversationState::Reply again = co_await state.ask(CrLfCommands::query(query));
        value = again.answered ? ModuleReplies::crLfValue(again.text, keysOf(query)) : std::nullopt;
        if (!value) {
            state.changeLineRate(oldRate);
            Steps::confirmed(state, what, std::move(asked), ReadBack::Noise, first.text);
            co_return true;
        }
        heard = again.text;
        atNewRate = true;
    }
    if (!first.answered && !value) {
        state.say(Outcomes::Silence{{}, first.commandLeft});
        co_return false;
    }
    if (!value)
        co_return Steps::unexpected(state, heard);
    if (*value != expected)
        co_return Steps::readBackDiffers(state, heard, *value, expected);
    Steps::confirmed(state, what, std::move(asked), ReadBack::Matched, {}, atNewRate);
    co_return true;
}

} // namespace

Script<bool> setName(ConversationState& state, std::u16string name) {
    if (Steps::refused(state, CommandSetLimits::nameRefusal(CommandSet::CrLf, name)))
        co_return false;
    const bool taken = co_await setting(state, CrLfCommands::setName(name), {});
    if (!taken)
        co_return false;
    co_return co_await readBack(state, Setting::Name, Query::Name, name, name, 0);
}

Script<bool> setPin(ConversationState& state, std::u16string pin) {
    if (Steps::refused(state, CommandSetLimits::pinRefusal(CommandSet::CrLf, pin)))
        co_return false;
    const bool taken = co_await setting(state, CrLfCommands::setPin(pin), pin);
    if (!taken)
        co_return false;
    co_return co_await readBack(state, Setting::Pin, Query::Pin, pin, pin, 0);
}

Script<bool> setModuleRate(ConversationState& state, int rate) {
    if (Steps::refused(state, CommandSetLimits::rateRefusal(CommandSet::CrLf, rate)))
        co_return false;
    const bool taken = co_await setting(state, CrLfCommands::setUart(rate), {});
    if (!taken)
        co_return false;
    co_return co_await readBack(state, Setting::ModuleRate, Query::Uart, digitsOf(rate) + u",0,0",
                                digitsOf(rate), rate);
}

Script<bool> readInfo(ConversationState& state) {
    bool allRead = true;
    struct Item {
        const char* key;
        Query query;
    };
    const std::array<Item, 6> items{
        Item{"name", Query::Name},       Item{"pin", Query::Pin},
        Item{"uart", Query::Uart},       Item{"version", Query::Version},
        Item{"address", Query::Address}, Item{"role", Query::Role}};
    for (const Item& item : items) {
        const auto heard = co_await Steps::heard(state, CrLfCommands::query(item.query));
        if (!heard) {
            allRead = false;
            continue;
        }
        const std::optional<std::u16string> value =
            ModuleReplies::crLfValue(*heard, keysOf(item.query));
        if (!value) {
            allRead = Steps::unexpected(state, *heard);
            continue;
        }
        state.say(Outcomes::InfoValue{item.key, *value, std::nullopt});
    }
    co_return allRead;
}

} // namespace CrLfConversation
