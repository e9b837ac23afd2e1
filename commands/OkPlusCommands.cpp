// SPDX-License-Identifier: GPL-3.0-or-later
#include "OkPlusCommands.h"

#include "LatinDigits.h"

#include <algorithm>

namespace OkPlusCommands {

namespace {
// Used with valueOfDigits in isValidPin: six digits can never go past the int limit, so only the
// length and non-digits refuse a PIN.
constexpr std::size_t kPinLength = 6;
// By Query: AT+PASS? reads the PIN, AT+VERS? or AT+VERR? the version.
constexpr std::array<std::u16string_view, 6> kQueryKeys{u"NAME", u"PASS", u"BAUD",
                                                        u"ADDR", u"VERS", u"VERR"};
} // namespace

std::u16string setName(std::u16string_view name) {
    return u"AT+NAME" + std::u16string(name);
}

std::u16string setPin(std::u16string_view pin) {
    return u"AT+PASS" + std::u16string(pin);
}

bool isValidPin(std::u16string_view pin) {
    return pin.size() == kPinLength && valueOfDigits(pin).has_value();
}

std::optional<std::u16string> setBaudRate(int rate) {
    // The code is the table position, not rate order: 1200 sits at position 7, giving "AT+BAUD7".
    const std::optional<int> code = codeOf(rate);
    if (!code)
        return std::nullopt;
    return u"AT+BAUD" + digitsOf(*code);
}

std::u16string query(Query what) {
    // No line end is added: this set ends a command on a pause.
    return u"AT+" + std::u16string(key(what)) + u"?";
}

// Indexes kQueryKeys by the enum value, so Query and the array must keep the same order.
std::u16string_view key(Query what) {
    return kQueryKeys[static_cast<std::size_t>(what)];
}

std::optional<int> codeOf(int rate) {
    const auto* found = std::find(kRates.begin(), kRates.end(), rate);
    if (found == kRates.end())
        return std::nullopt;
    // The position in this set's own table, so 9600 gives 0 and 230400 gives 8.
    return static_cast<int>(found - kRates.begin());
}

std::optional<int> rateOfCode(std::u16string_view code) {
    // Only a single character is read, so "10" and "" give nothing; that digit must also be below
    // 9, so "8" gives 230400 and "9" nothing.
    const std::optional<int> value = code.size() == 1 ? valueOfDigits(code) : std::nullopt;
    if (!value || *value >= static_cast<int>(kRates.size()))
        return std::nullopt;
    return kRates[static_cast<std::size_t>(*value)];
}

} // namespace OkPlusCommands
