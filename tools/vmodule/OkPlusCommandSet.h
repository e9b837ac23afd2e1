// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ModuleProtocol.h"
#include "ModuleState.h"

#include <array>
#include <optional>
#include <string_view>

// The "OK+" command set of many BLE modules: no terminator (a quiet gap ends a
// command), no line ends in the answers.
//   AT: "OK"; AT+NAME<name>: "OK+Set:<name>"; AT+PASS<6 digits>: "OK+Set:<pin>";
//   AT+BAUD<code>, code 0..8 of kRates: "OK+Set:<code>", stored for the next power-up
//   AT+NAME?, AT+PASS?, AT+BAUD? (the stored code), AT+ADDR? (12 hex digits):
//   "OK+Get:<value>" or "OK+<KEY>:<value>" (OkPlusQueryForm)
//   AT+VERS? (or, on some firmware, AT+VERR? instead): the version text alone
// A clone wants each command ended by CR LF (one without gets no answer) and ends
// each answer with CR LF.
// Anything else gets no answer: AT+PIN, AT+VERSION, AT+NAME=..., a PIN that is not
// 6 digits, a code out of the table.
namespace OkPlusCommandSet {

inline constexpr std::string_view kFirmware = "quenlo-vmodule-okplus";
inline constexpr std::string_view kDefaultPin = "000000";

// The rate of each AT+BAUD code, by code: 0 is 9600 .. 4 is 115200, then 4800,
// 2400, 1200 and 230400. Kept apart from the configurator's own table on purpose: a
// module that shared it could not show that table wrong.
inline constexpr std::array<int, 9> kRates{9600, 19200, 38400, 57600, 115200,
                                           4800, 2400,  1200,  230400};

// The code of a rate of kRates; nothing for any other.
std::optional<int> codeOfRate(int rate);

// A PIN this set takes: exactly 6 digits.
bool isPin(std::string_view pin);

struct Firmware {
    OkPlusQueryForm queryForm = OkPlusQueryForm::Get;
    OkPlusVersionQuery versionQuery = OkPlusVersionQuery::Vers;
    bool crLf = false; // the clone's CR LF after each command and each answer
};

// The answer to one command (as received); what it sets goes into `state`.
std::optional<ModuleProtocol::Reply> replyTo(std::string_view command, ModuleState& state,
                                             Firmware firmware);

} // namespace OkPlusCommandSet
