// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <string_view>

// What the command sets' answers have in common, and what a line at the wrong rate
// makes of bytes. Each set's answers are in its own file (PlainCommandSet,
// CrLfCommandSet, OkPlusCommandSet): plain functions, tested without a terminal.
namespace ModuleProtocol {

struct Reply {
    std::string text;
    int newRate = 0; // non-zero: the module runs at this rate after replying

    bool operator==(const Reply&) const = default;
};

// What the other side reads when the two ends of the line run at different rates:
// deterministic bytes of the same length that never form readable text.
std::string misframed(std::string_view bytes);

// The decimal number that is all of `text` (digits only, no sign), if it fits an int.
std::optional<int> wholeNumber(std::string_view text);

} // namespace ModuleProtocol
