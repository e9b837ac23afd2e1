// SPDX-License-Identifier: GPL-3.0-or-later
#include "ModuleCommands.h"

#include "ModuleRates.h"

#include <cstdint>

namespace ModuleCommands {

namespace {
constexpr std::int64_t kLargestPin = 2147483647;
} // namespace

std::u16string probe() {
    return u"AT";
}

std::u16string lineEndProbe() {
    return u"\r\nAT\r\n";
}

std::u16string withLineEnd(std::u16string_view text, LineEnd end) {
    std::u16string command(text);
    switch (end) {
    case LineEnd::None:
        break;
    case LineEnd::Cr:
        command += u'\r';
        break;
    case LineEnd::Lf:
        command += u'\n';
        break;
    case LineEnd::CrLf:
        command += u"\r\n";
        break;
    }
    return command;
}

std::u16string setName(std::u16string_view name) {
    return u"AT+NAME" + std::u16string(name);
}

bool isLatin1Name(std::u16string_view name) {
    for (char16_t unit : name) {
        if (unit > 0xFF)
            return false;
    }
    return true;
}

std::u16string setPin(std::u16string_view pin) {
    return u"AT+PIN" + std::u16string(pin);
}

bool isValidPin(std::u16string_view pin) {
    if (pin.empty())
        return false;
    std::int64_t value = 0;
    for (char16_t unit : pin) {
        if (unit < u'0' || unit > u'9')
            return false;
        value = value * 10 + (unit - u'0');
        if (value > kLargestPin)
            return false;
    }
    return true;
}

std::optional<std::u16string> setBaudRate(int position) {
    if (position < 0 || position >= ModuleRates::kCount)
        return std::nullopt;
    return u"AT+BAUD" + std::u16string(1, static_cast<char16_t>(u'1' + position));
}

} // namespace ModuleCommands
