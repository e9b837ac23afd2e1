// SPDX-License-Identifier: GPL-3.0-or-later
#include "CrLfCommands.h"

#include "LatinDigits.h"

namespace CrLfCommands {

namespace {
constexpr char16_t kLineEnd[] = u"\r\n";
} // namespace

std::u16string setName(std::u16string_view name) {
    return u"AT+NAME=" + std::u16string(name) + kLineEnd;
}

std::u16string setPin(std::u16string_view pin) {
    return u"AT+PSWD=" + std::u16string(pin) + kLineEnd;
}

std::u16string setQuotedPin(std::u16string_view pin) {
    return u"AT+PSWD=\"" + std::u16string(pin) + u"\"" + kLineEnd;
}

std::u16string setUart(int rate) {
    return u"AT+UART=" + digitsOf(rate) + u",0,0" + kLineEnd;
}

std::u16string query(Query what) {
    switch (what) {
    case Query::Name:
        return u"AT+NAME?\r\n";
    case Query::Pin:
        return u"AT+PSWD?\r\n";
    case Query::Uart:
        return u"AT+UART?\r\n";
    case Query::Version:
        return u"AT+VERSION?\r\n";
    case Query::Address:
        return u"AT+ADDR?\r\n";
    case Query::Role:
        return u"AT+ROLE?\r\n";
    }
    return {};
}

} // namespace CrLfCommands
