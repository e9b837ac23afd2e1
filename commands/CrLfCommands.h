// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <string>
#include <string_view>

// The commands of the CR LF set: each ended by CR LF, which the module waits for
// before it answers anything. Settings answer "OK" CR LF; each query answers
// "+KEY:value" CR LF, then "OK" CR LF.
namespace CrLfCommands {

// "AT+NAME=" + the name.
std::u16string setName(std::u16string_view name);
// "AT+PSWD=" + the PIN; newer firmware refuses it ("ERROR:(1D)") and wants setQuotedPin.
std::u16string setPin(std::u16string_view pin);
// "AT+PSWD=\"" + the PIN + "\"".
std::u16string setQuotedPin(std::u16string_view pin);
// "AT+UART=<rate>,0,0": one stop bit, no parity, for the module's data mode.
std::u16string setUart(int rate);

// `command` after a CR LF: the module takes bytes without a line end (noise heard at
// another rate, another set's "AT") as the start of a line, so the CR LF ends that line
// first and `command` is read on a clean one.
std::u16string onCleanLine(std::u16string_view command);

// What the set can report, each asked with "AT+<KEY>?".
enum class Query { Name, Pin, Uart, Version, Address, Role };
std::u16string query(Query what);

// The rates its firmware documents for AT+UART.
inline constexpr std::array<int, 12> kRates{1200,  2400,   4800,   9600,   19200,  38400,
                                            57600, 115200, 230400, 460800, 921600, 1382400};

} // namespace CrLfCommands
