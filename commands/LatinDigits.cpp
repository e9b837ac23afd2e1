// SPDX-License-Identifier: GPL-3.0-or-later
#include "LatinDigits.h"

#include <cstdint>
#include <string>

std::u16string digitsOf(int value) {
    // std::to_string yields only ASCII digits (and a minus sign), so each char widens one to one
    // into a char16_t.
    const std::string text = std::to_string(value);
    return {text.begin(), text.end()};
}

std::optional<int> valueOfDigits(std::u16string_view digits) {
    if (digits.empty())
        return std::nullopt;
    // Sixty-four bits let the limit check run before an int could overflow: "2147483648" reaches
    // 2147483648 at its last digit and is refused.
    std::int64_t value = 0;
    for (const char16_t unit : digits) {
        if (unit < u'0' || unit > u'9')
            return std::nullopt;
        value = value * 10 + (unit - u'0');
        if (value > 2147483647)
            return std::nullopt;
    }
    return static_cast<int>(value);
}
