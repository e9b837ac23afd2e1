// SPDX-License-Identifier: GPL-3.0-or-later
#include "OkPlusCommandSet.h"

#include <algorithm>
#include <string>

namespace OkPlusCommandSet {
namespace {

using ModuleProtocol::Reply;

Reply set(std::string_view value) {
    // The value is echoed as given: "AT+PASS123456" answers "OK+Set:123456".
    return Reply{"OK+Set:" + std::string(value)};
}

std::optional<Reply> query(std::string_view command, const ModuleState& state, Firmware firmware) {
    if (!command.starts_with("AT+") || !command.ends_with('?'))
        return std::nullopt;
    // "AT+NAME?" gives the key "NAME"; "AT+?" gives an empty key, which matches nothing below.
    const std::string_view key = command.substr(3, command.size() - 4); // AT+<KEY>?
    std::string shown;
    if (key == "NAME") {
        shown = state.name;
    } else if (key == "PASS") {
        shown = state.pin;
    } else if (key == "BAUD") {
        // The query shows the table code of the stored rate, not the rate itself; a rate missing
        // from kRates shows as 0.
        shown = std::to_string(codeOfRate(state.storedRate).value_or(0));
    } else if (key == "ADDR") {
        shown = state.address;
    } else {
        return std::nullopt;
    }
    // The Get form answers "OK+Get:<value>", the Key form repeats the key, as in
    // "OK+ADDR:<address>".
    const std::string prefix =
        firmware.queryForm == OkPlusQueryForm::Get ? "Get" : std::string(key);
    return Reply{"OK+" + prefix + ":" + shown};
}

// Empty for firmware that answers no version query.
std::string_view versionQuery(OkPlusVersionQuery form) {
    switch (form) {
    case OkPlusVersionQuery::Vers:
        return "AT+VERS?";
    case OkPlusVersionQuery::Verr:
        return "AT+VERR?";
    case OkPlusVersionQuery::None:
        break;
    }
    return {};
}

std::optional<Reply> replyToCommand(std::string_view command, ModuleState& state,
                                    Firmware firmware) {
    if (command == "AT")
        return Reply{"OK"};
    // An empty string from versionQuery means this firmware answers no version query, so
    // "AT+VERS?" then falls through and gets no reply.
    if (const std::string_view version = versionQuery(firmware.versionQuery);
        !version.empty() && command == version)
        return Reply{state.version};
    if (auto answer = query(command, state, firmware))
        return answer; // else maybe a name that ends with '?'
    if (const std::string_view name = "AT+NAME";
        command.starts_with(name) && command.size() > name.size() && command[name.size()] != '=') {
        state.name = command.substr(name.size());
        return set(state.name);
    }
    if (const std::string_view pass = "AT+PASS"; command.starts_with(pass)) {
        const std::string_view pin = command.substr(pass.size());
        // A PIN that is not six digits gets no reply and leaves the PIN unchanged.
        if (!isPin(pin))
            return std::nullopt;
        state.pin = pin;
        return set(pin);
    }
    if (const std::string_view baud = "AT+BAUD";
        command.size() == baud.size() + 1 && command.starts_with(baud)) {
        const int code = command.back() - '0';
        if (code < 0 || code >= static_cast<int>(kRates.size()))
            return std::nullopt;
        state.storedRate = kRates[static_cast<std::size_t>(code)];
        return set(command.substr(baud.size()));
    }
    return std::nullopt;
}

} // namespace

std::optional<int> codeOfRate(int rate) {
    // The code is the rate's index in kRates, so it matches what AT+BAUD<code> stores.
    const auto found = std::ranges::find(kRates, rate);
    if (found == kRates.end())
        return std::nullopt;
    return static_cast<int>(found - kRates.begin());
}

bool isPin(std::string_view pin) {
    // Exactly six ASCII digits; std::isdigit is not used, so the locale can't change the result.
    return pin.size() == 6 && std::ranges::all_of(pin, [](char c) { return c >= '0' && c <= '9'; });
}

std::optional<Reply> replyTo(std::string_view command, ModuleState& state, Firmware firmware) {
    // A CR LF firmware answers only commands ending in CR LF, matching them without it and adding
    // CR LF back to the reply: "AT\r\n" gets "OK\r\n", while "AT" alone gets nothing.
    if (!firmware.crLf)
        return replyToCommand(command, state, firmware);
    if (!command.ends_with("\r\n"))
        return std::nullopt;
    auto reply = replyToCommand(command.substr(0, command.size() - 2), state, firmware);
    if (reply)
        reply->text += "\r\n";
    return reply;
}

} // namespace OkPlusCommandSet
