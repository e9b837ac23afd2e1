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

// The rate of a BAUD code digit '1'..'8' (1200 .. 115200); 0 for any other.
int rateOfBaudCode(char code);

// What the other side reads when the two ends of the line run at different rates:
// deterministic bytes of the same length that never form readable text.
std::string misframed(std::string_view bytes);

} // namespace ModuleProtocol
