// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <string_view>

// How the played module answers a command and what a line at the wrong rate makes of
// bytes. Plain functions so the behaviour has one place.
namespace ModuleProtocol {

struct Reply {
    std::string text;
    int newRate = 0; // non-zero: the module runs at this rate after replying
};

// The module's answer to one complete command (bytes as received, no terminator
// expected); nothing for a command it doesn't know.
std::optional<Reply> replyTo(std::string_view command);

// What the module of the other command set says its firmware is ("AT+VERSION?").
inline constexpr std::string_view kLineEndFirmware = "quenlo-vmodule-crlf";

// The other command set, whose commands end with CR LF: the answer to one line, CR LF
// included. "OK" CR LF to "AT", "AT+NAME=<name>" and "AT+PSWD=<pin>";
// "+VERSION:<firmware>" CR LF "OK" CR LF to "AT+VERSION?"; "ERROR:(0)" CR LF to every
// other line, an empty one included. Its rate doesn't change.
Reply replyToLine(std::string_view line);

// The rate of a BAUD code digit '1'..'8' (1200 .. 115200); 0 for any other.
int rateOfBaudCode(char code);

// What the other side reads when the two ends of the line run at different rates:
// deterministic bytes of the same length that never form readable text.
std::string misframed(std::string_view bytes);

} // namespace ModuleProtocol
