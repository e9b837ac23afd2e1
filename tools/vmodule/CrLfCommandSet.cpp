// SPDX-License-Identifier: GPL-3.0-or-later
#include "CrLfCommandSet.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <utility>
#include <vector>

namespace CrLfCommandSet {
namespace {

using ModuleProtocol::Reply;

Reply ok() {
    return Reply{"OK\r\n"};
}

Reply error(std::string_view code) {
    return Reply{"ERROR:(" + std::string(code) + ")\r\n"};
}

Reply value(std::string_view key, std::string_view shown) {
    // Appended rather than joined with +: GCC 12 at -O3 warns about the inlined copies
    // of the joined form (-Wrestrict), wrongly.
    std::string text = "+";
    text.append(key).append(":").append(shown).append("\r\nOK\r\n");
    return Reply{std::move(text)};
}

// Splits at every comma and keeps empty fields: "9600,,1" gives {"9600", "", "1"}, and text
// without a comma gives one field.
std::vector<std::string_view> fields(std::string_view text) {
    std::vector<std::string_view> parts;
    for (std::size_t start = 0;;) {
        const std::size_t comma = text.find(',', start);
        // When no comma is left, comma is npos and substr takes the rest of the text.
        parts.push_back(text.substr(start, comma - start));
        if (comma == std::string_view::npos)
            return parts;
        start = comma + 1;
    }
}

// Fields are checked in order, count, rate, stop bits, parity, and the first failure decides the
// code; state changes only when all pass, so "9600,2,0" gives ERROR:(13) and sets nothing.
Reply setUart(std::string_view arguments, ModuleState& state, Firmware firmware) {
    const auto parts = fields(arguments);
    if (parts.size() != 3)
        return error("0");
    const auto rate = ModuleProtocol::wholeNumber(parts[0]);
    if (!rate || std::ranges::find(kUartRates, *rate) == kUartRates.end())
        return error("12");
    const auto stopBits = ModuleProtocol::wholeNumber(parts[1]);
    // Stop bits may be 0 or 1 and parity 0 to 2; a field wholeNumber yields nothing for fails the
    // same way.
    if (!stopBits || *stopBits > 1)
        return error("13");
    const auto parity = ModuleProtocol::wholeNumber(parts[2]);
    if (!parity || *parity > 2)
        return error("14");
    state.storedRate = *rate;
    state.stopBits = *stopBits;
    state.parity = *parity;
    Reply reply = ok();
    // Only with uartAtOnce does the reply carry the new rate.
    if (firmware.uartAtOnce)
        reply.newRate = *rate;
    return reply;
}

Reply setPin(std::string_view pin, ModuleState& state, Firmware firmware) {
    if (!firmware.quotedPin) {
        // The older firmware takes whatever follows '=' as the PIN.
        state.pin = pin;
        return ok();
    }
    // A lone '"' is refused, since it is one character long; "\"\"" sets an empty PIN.
    if (pin.size() < 2 || !pin.starts_with('"') || !pin.ends_with('"'))
        return error("1D");
    state.pin = pin.substr(1, pin.size() - 2);
    return ok();
}

} // namespace

Reply replyToLine(std::string_view line, ModuleState& state, Firmware firmware) {
    // A trailing CR LF is removed when present, so "AT \r\n" becomes "AT ", which matches no
    // command and ends in ERROR:(0).
    const std::string_view command = line.substr(0, line.size() - (line.ends_with("\r\n") ? 2 : 0));
    if (command == "AT")
        return ok();
    if (command == "AT+NAME?")
        return value("NAME", state.name);
    if (command == "AT+PSWD?") {
        // The quoted-PIN firmware reports under the key PIN with the quotes, the older one under
        // PSWD without them.
        return firmware.quotedPin ? value("PIN", "\"" + state.pin + "\"")
                                  : value("PSWD", state.pin);
    }
    if (command == "AT+UART?") {
        return value("UART", std::to_string(state.storedRate) + "," +
                                 std::to_string(state.stopBits) + "," +
                                 std::to_string(state.parity));
    }
    if (command == "AT+VERSION?")
        return value("VERSION", state.version);
    if (command == "AT+ADDR?")
        return value("ADDR", shownAddress(state.address));
    if (command == "AT+ROLE?")
        return value("ROLE", std::to_string(state.role));
    if (const std::string_view name = "AT+NAME="; command.starts_with(name)) {
        // Everything after '=' becomes the name, spaces included, and an empty name is accepted.
        state.name = command.substr(name.size());
        return ok();
    }
    if (const std::string_view pin = "AT+PSWD="; command.starts_with(pin))
        return setPin(command.substr(pin.size()), state, firmware);
    if (const std::string_view uart = "AT+UART="; command.starts_with(uart))
        return setUart(command.substr(uart.size()), state, firmware);
    // Reached by any line that matched nothing above, an empty line included.
    return error("0");
}

std::string shownAddress(std::string_view address) {
    std::string shown;
    // The 12 characters are taken as parts of 4, 2 and 6, in that order.
    for (const auto& [start, size] : {std::pair{0, 4}, std::pair{4, 2}, std::pair{6, 6}}) {
        const std::string_view part = address.substr(start, size);
        // find_first_not_of gives npos for an all-zero part; clamping it to the last index keeps
        // one zero, so "0000" shows as "0".
        const std::size_t first = std::min(part.find_first_not_of('0'), part.size() - 1);
        if (!shown.empty())
            shown += ':';
        for (const char c : part.substr(first))
            shown += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return shown;
}

} // namespace CrLfCommandSet
