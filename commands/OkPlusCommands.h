// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

// The commands of the "OK+" set (many BLE modules): no line end, a pause ends a
// command. Settings answer "OK+Set:<value>"; queries "OK+Get:<value>" or, on other
// firmware, "OK+<KEY>:<value>". There is no AT+PIN: the PIN is AT+PASS.
namespace OkPlusCommands {

// "AT+NAME" + the name (the same text as this program's own set).
std::u16string setName(std::u16string_view name);
// "AT+PASS" + the PIN, which must be exactly six digits (isValidPin).
std::u16string setPin(std::u16string_view pin);
bool isValidPin(std::u16string_view pin);
// "AT+BAUD" + the code of `rate` in kRates; nothing for a rate not in it. The module
// stores it and runs at it from its next power-up.
std::optional<std::u16string> setBaudRate(int rate);

// What the set can report, and the key a firmware may answer with ("OK+NAME:...").
// The version has two forms: firmware answer "AT+VERS?" or "AT+VERR?", some only one.
enum class Query { Name, Pin, BaudRate, Address, Version, VersionOtherForm };
// "AT+NAME?", "AT+PASS?", "AT+BAUD?", "AT+ADDR?", "AT+VERS?", "AT+VERR?"
std::u16string query(Query what);
std::u16string_view key(Query what); // "NAME", "PASS", "BAUD", "ADDR", "VERS", "VERR"

// The set's own rate table: the code is the position (0 = 9600 .. 8 = 230400).
inline constexpr std::array<int, 9> kRates{9600, 19200, 38400, 57600, 115200,
                                           4800, 2400,  1200,  230400};
// The code of a rate; nothing for a rate not in the table.
std::optional<int> codeOf(int rate);
// The rate of a code as the module reports it ("0".."8"); nothing for any other text.
std::optional<int> rateOfCode(std::u16string_view code);

} // namespace OkPlusCommands
