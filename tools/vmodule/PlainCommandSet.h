// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ModuleProtocol.h"
#include "ModuleState.h"

#include <optional>
#include <string_view>

// This program's own command set: no terminator (a quiet gap ends a command), no
// queries. "OK" to "AT"; "OKsetname" to "AT+NAME<name>" (so "AT+NAME?" renames the
// module "?"); "OKsetPIN" to "AT+PIN<pin>"; "OK<rate>" to "AT+BAUD1".."AT+BAUD8"
// (1200 .. 115200), the new rate applying once the reply is out; "OK<version>" to
// "AT+VERSION". Anything else gets no answer.
namespace PlainCommandSet {

inline constexpr std::string_view kFirmware = "quenlo-vmodule-plain";

struct Firmware {
    // A module that answers a baud command with "OK<the rate it runs at>" and keeps it.
    bool keepsRate = false;
};

// The answer to one command (as received); `rateNow` is the rate the module runs at.
// What the command sets goes into `state`.
std::optional<ModuleProtocol::Reply> replyTo(std::string_view command, ModuleState& state,
                                             int rateNow, Firmware firmware);

} // namespace PlainCommandSet
