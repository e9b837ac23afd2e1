// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <string_view>

// The AT commands the configurator sends and the checks made before sending.
// Every command text is built here and nowhere else; each goes out as one write,
// with no terminator unless its text says otherwise.
namespace ModuleCommands {

// Written on every open of the port.
std::u16string probe();

// For a module that left probe() unanswered: a lone CR LF, which ends the line such a
// module holds when it takes only commands ended by CR LF (the "AT" it heard without a
// line end, or noise heard at another rate), then "AT" CR LF. A module of that command
// set answers it with lines ended by CR LF.
std::u16string lineEndProbe();

// "AT+VERSION": this set's one read, answered "OK<version>". It has no queries:
// "AT+NAME?" would rename the module "?".
std::u16string version();

// What follows a text the user sends as it stands (quenlo-btctl's send).
enum class LineEnd { None, Cr, Lf, CrLf };
// The text unchanged, then the line end.
std::u16string withLineEnd(std::u16string_view text, LineEnd end);

// "AT+NAME" + the name, unchanged.
std::u16string setName(std::u16string_view name);
// A name can go on the line only when every character fits in one byte (U+0000..U+00FF).
bool isLatin1Name(std::u16string_view name);

// "AT+PIN" + the PIN, unchanged (leading zeros stay).
std::u16string setPin(std::u16string_view pin);
// One or more ASCII digits whose value lies from 0 to 2147483647 (valueOfDigits).
bool isValidPin(std::u16string_view pin);

// "AT+BAUD1".."AT+BAUD8" for the positions 0..7 of the module-rate list
// (1200 .. 115200); nothing for any other position.
std::optional<std::u16string> setBaudRate(int position);

inline constexpr char16_t kNotConnected[] = u"Not connected to bluetooth module...";
inline constexpr char16_t kPinNotANumber[] = u"Only numbers can be a pin..";
inline constexpr char16_t kNameNotLatin1[] = u"Only Latin-1 characters can be in a name..";
// A text sent as it stands goes through the name's check (isLatin1Name).
inline constexpr char16_t kTextNotLatin1[] = u"Only Latin-1 characters can be sent..";

} // namespace ModuleCommands
