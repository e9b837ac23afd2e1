// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>
#include <vector>

// A module of the command set whose commands end with CR LF: it keeps what it hears
// until a CR LF comes, however long that takes and whatever pauses lie between, so
// bytes without a line end (the other set's "AT") become the start of the next line.
// Plain C++, so it is tested without a terminal.
class HeldLine {
public:
    // Adds bytes heard; returns each line they complete, in order, its CR LF included.
    std::vector<std::string> take(std::string_view bytes);
    // The start of a line, waiting for its CR LF.
    const std::string& held() const { return m_held; }

private:
    std::string m_held;
};
