// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

// Received bytes into commands. A module's command has no terminator: it ends once
// no byte has come for the quiet gap. Plain C++, so it is tested without a terminal.
class CommandFraming {
public:
    using Clock = std::chrono::steady_clock;

    struct Command {
        std::string bytes;
        bool understood; // false when any of its bytes came at a rate not the module's
        Clock::time_point firstByteAt;
    };

    explicit CommandFraming(std::chrono::milliseconds quietGap) : m_quietGap(quietGap) {}

    // Bytes that came at `at`; `heardRight` is false when the line ran at another rate.
    void take(std::string_view bytes, bool heardRight, Clock::time_point at);
    // When the command in hand is complete; nothing while no byte is in hand.
    std::optional<Clock::time_point> dueAt() const;
    // The command in hand once the quiet gap after its last byte has passed at `now`.
    std::optional<Command> finished(Clock::time_point now);

private:
    std::chrono::milliseconds m_quietGap;
    std::string m_pending;
    bool m_misheard = false;
    Clock::time_point m_firstByte{};
    Clock::time_point m_lastByte{};
};
