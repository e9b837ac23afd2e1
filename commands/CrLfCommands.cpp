// SPDX-License-Identifier: GPL-3.0-or-later
#include "CrLfCommands.h"

#include "LatinDigits.h"

namespace CrLfCommands {

namespace {
// Appended by every builder here except onCleanLine, which puts it in front of the command
// instead.
constexpr char16_t kLineEnd[] = u"\r\n";
// By Query: AT+PSWD? reads the PIN.
constexpr std::array<std::u16string_view, 6> kQueryKeys{u"NAME",    u"PSWD", u"UART",
                                                        u"VERSION", u"ADDR", u"ROLE"};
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
    // digitsOf gives ASCII digits only, so a rate of 9600 builds "AT+UART=9600,0,0" followed by CR
    // LF.
    return u"AT+UART=" + digitsOf(rate) + u",0,0" + kLineEnd;
}

// Nothing is appended, so the command must carry its own line end: lineEndProbe passes "AT\r\n",
// giving CR LF "AT" CR LF.
std::u16string onCleanLine(std::u16string_view command) {
    return kLineEnd + std::u16string(command);
}

std::u16string query(Query what) {
    // Indexes kQueryKeys by the enum value, so both must keep the same order: Query::Uart (2)
    // picks "UART" and builds "AT+UART?" CR LF.
    return u"AT+" + std::u16string(kQueryKeys[static_cast<std::size_t>(what)]) + u"?" + kLineEnd;
}

} // namespace CrLfCommands
