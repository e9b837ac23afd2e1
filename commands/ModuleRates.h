// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <optional>

// The rates a module's serial side can be set to, by position: the BAUD code of
// a rate is its position plus one ("AT+BAUD1" is 1200 .. "AT+BAUD8" is 115200).
namespace ModuleRates {

inline constexpr std::array<int, 8> kRates{1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};
inline constexpr int kCount = static_cast<int>(kRates.size());

// The position of a rate in the list; nothing for a rate a module can't be set to.
std::optional<int> positionOf(int baud);

// The rate of a BAUD code digit '1'..'8'; nothing for any other character.
std::optional<int> rateOfCode(char code);

} // namespace ModuleRates
