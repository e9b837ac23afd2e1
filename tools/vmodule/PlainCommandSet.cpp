// SPDX-License-Identifier: GPL-3.0-or-later
#include "PlainCommandSet.h"

#include "ModuleRates.h"

#include <string>

namespace PlainCommandSet {

// Commands are matched as received, with nothing trimmed. "AT" and "AT+VERSION" must match
// exactly. NAME and PIN take any rest, even an empty one.
std::optional<ModuleProtocol::Reply> replyTo(std::string_view command, ModuleState& state,
                                             int rateNow, Firmware firmware) {
    using ModuleProtocol::Reply;
    if (command == "AT") {
        return Reply{"OK"};
    }
    if (command == "AT+VERSION") {
        return Reply{"OK" + state.version};
    }
    constexpr std::string_view name = "AT+NAME";
    if (command.starts_with(name)) {
        state.name = command.substr(name.size());
        return Reply{"OKsetname"};
    }
    constexpr std::string_view pin = "AT+PIN";
    if (command.starts_with(pin)) {
        state.pin = command.substr(pin.size());
        return Reply{"OKsetPIN"};
    }
    constexpr std::string_view baud = "AT+BAUD";
    // Exactly one character must follow "AT+BAUD", and ModuleRates must know it as a code; any
    // other such command falls through to no answer. With keepsRate the reply carries no new rate,
    // so the rate stays.
    if (command.size() == baud.size() + 1 && command.starts_with(baud)) {
        if (const auto rate = ModuleRates::rateOfCode(command.back())) {
            if (firmware.keepsRate) {
                return Reply{"OK" + std::to_string(rateNow)};
            }
            return Reply{"OK" + std::to_string(*rate), *rate};
        }
    }
    return std::nullopt;
}

} // namespace PlainCommandSet
