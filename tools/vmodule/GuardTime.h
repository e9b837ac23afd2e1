// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <optional>

// The command intake of firmware that takes about one command a second: for a while
// after its last reply has gone out it hears nothing, and a command that starts then
// is lost whole (no answer, no change), whatever the command set. Plain C++ with the
// time passed in, so it is tested without a terminal.
class GuardTime {
public:
    using Clock = std::chrono::steady_clock;

    // 0: no guard time, nothing is lost.
    explicit GuardTime(std::chrono::milliseconds length) : m_length(length) {}

    // The module's reply has gone out, its last byte at `at`.
    void replyEnded(Clock::time_point at) { m_lastReplyEnd = at; }
    // Whether a command whose first byte came at `firstByte` is lost.
    bool loses(Clock::time_point firstByte) const;

private:
    std::chrono::milliseconds m_length;
    std::optional<Clock::time_point> m_lastReplyEnd;
};
