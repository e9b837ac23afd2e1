// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <string_view>

// The AT commands the configurator sends and the checks made before sending.
// Every command text is built here and nowhere else; each goes out as one write
// with no terminator.
namespace ModuleCommands {

// Written on every open of the port.
std::u16string probe();

// "AT+NAME" + the name, unchanged.
std::u16string setName(std::u16string_view name);
// A name can go on the line only when every character fits in one byte (U+0000..U+00FF).
bool isLatin1Name(std::u16string_view name);

// "AT+PIN" + the PIN, unchanged (leading zeros stay).
std::u16string setPin(std::u16string_view pin);
// One or more ASCII digits whose value lies from 0 to 2147483647.
bool isValidPin(std::u16string_view pin);

// "AT+BAUD1".."AT+BAUD8" for the positions 0..7 of the module-rate list
// (1200 .. 115200); nothing for any other position.
std::optional<std::u16string> setBaudRate(int position);

inline constexpr char16_t kNotConnected[] = u"Not connected to bluetooth module...";
inline constexpr char16_t kPinNotANumber[] = u"Only numbers can be a pin..";
inline constexpr char16_t kNameNotLatin1[] = u"Only Latin-1 characters can be in a name..";

} // namespace ModuleCommands
