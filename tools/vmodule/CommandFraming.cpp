// SPDX-License-Identifier: GPL-3.0-or-later
#include "CommandFraming.h"

#include <utility>

void CommandFraming::take(std::string_view bytes, bool heardRight, Clock::time_point at) {
    if (bytes.empty())
        return;
    // The first byte's time is set only when a new command begins.
    if (m_pending.empty())
        m_firstByte = at;
    m_pending += bytes;
    // One misheard chunk marks the whole command as not understood.
    m_misheard = m_misheard || !heardRight;
    m_lastByte = at;
}

std::optional<CommandFraming::Clock::time_point> CommandFraming::dueAt() const {
    if (m_pending.empty())
        return std::nullopt;
    return m_lastByte + m_quietGap;
}

std::optional<CommandFraming::Command> CommandFraming::finished(Clock::time_point now) {
    // With a 30 ms gap and the last byte at t, a call at t + 29 ms returns nothing and a call at t
    // + 30 ms returns the command.
    if (m_pending.empty() || now - m_lastByte < m_quietGap)
        return std::nullopt;
    Command command{std::exchange(m_pending, {}), !m_misheard, m_firstByte};
    // Clearing it here lets the next command start as heard right.
    m_misheard = false;
    return command;
}
