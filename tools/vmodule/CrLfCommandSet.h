// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ModuleProtocol.h"
#include "ModuleState.h"

#include <array>
#include <string>
#include <string_view>

// The command set whose commands end with CR LF; every answer is lines ended by
// CR LF, a query's value line ("+NAME:<name>") then "OK".
//   AT, AT+NAME=<name>, AT+PSWD=<pin>, AT+UART=<rate>,<stop>,<parity>: "OK"
//   AT+NAME?, AT+PSWD?, AT+UART?, AT+VERSION?, AT+ADDR?, AT+ROLE?: the value, "OK"
//   a bad AT+UART field: "ERROR:(12)" rate, "(13)" stop bits, "(14)" parity
//   any other line, an empty one and the other sets' commands included: "ERROR:(0)"
// Its command mode keeps its rate: AT+UART sets the data mode's (Firmware::uartAtOnce:
// both).
namespace CrLfCommandSet {

inline constexpr std::string_view kFirmware = "quenlo-vmodule-crlf";

// The rates AT+UART takes.
inline constexpr std::array<int, 10> kUartRates{4800,   9600,   19200,  38400,  57600,
                                                115200, 230400, 460800, 921600, 1382400};

struct Firmware {
    // The newer firmware: "ERROR:(1D)" to AT+PSWD=<pin>, "OK" to AT+PSWD="<pin>", and
    // the PIN reported as +PIN:"<pin>".
    bool quotedPin = false;
    // Firmware whose command mode too moves to the new rate once its "OK" to AT+UART
    // is out (the reply carries the new rate).
    bool uartAtOnce = false;
};

// The answer to one line, its CR LF included; what it sets goes into `state`.
ModuleProtocol::Reply replyToLine(std::string_view line, ModuleState& state, Firmware firmware);

// A 12-digit address as this set reports it: NAP:UAP:LAP in lower case, each part
// without its leading zeros ("001A7D0A0B0C" is "1a:7d:a0b0c").
std::string shownAddress(std::string_view address);

} // namespace CrLfCommandSet
