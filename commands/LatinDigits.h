// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <string_view>

// Whole numbers in command texts and replies: ASCII digits only.

// The decimal digits of a number that is not negative.
std::u16string digitsOf(int value);
// The value of one or more ASCII digits up to 2147483647; nothing for anything else.
std::optional<int> valueOfDigits(std::u16string_view digits);
