// SPDX-License-Identifier: GPL-3.0-or-later
#include "ModuleCommands.h"

#include "CrLfCommands.h"
#include "LatinDigits.h"
#include "ModuleRates.h"

namespace ModuleCommands {

std::u16string probe() {
    return u"AT";
}

std::u16string lineEndProbe() {
    // The CR LF set's onCleanLine puts a CR LF in front, so the whole text is CR LF "AT" CR LF.
    return CrLfCommands::onCleanLine(u"AT\r\n");
}

std::u16string version() {
    return u"AT+VERSION";
}

// Only the chosen end is added; the text itself is neither checked nor changed, so a CR already
// inside it goes out too.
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
    // No separator between key and value: the name "HC" gives "AT+NAMEHC".
    return u"AT+NAME" + std::u16string(name);
}

// Works on UTF-16 code units: any surrogate half is above 0xFF and refuses the name, and an empty
// name passes.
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

// Leading zeros add nothing to the value, so "0000" passes while "2147483648" fails; setPin still
// sends the zeros.
bool isValidPin(std::u16string_view pin) {
    return valueOfDigits(pin).has_value();
}

std::optional<std::u16string> setBaudRate(int position) {
    if (position < 0 || position >= ModuleRates::kCount)
        return std::nullopt;
    // Position 3 gives '1' + 3 = '4', so "AT+BAUD4", which is 9600 in ModuleRates; the range check
    // keeps the code one digit from '1' to '8'.
    return u"AT+BAUD" + std::u16string(1, static_cast<char16_t>(u'1' + position));
}

} // namespace ModuleCommands
