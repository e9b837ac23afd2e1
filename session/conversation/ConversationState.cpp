// SPDX-License-Identifier: GPL-3.0-or-later
#include "ConversationState.h"

#include <algorithm>

namespace {

using std::chrono::milliseconds;

// A module ends a reply with a pause, not a terminator; this one is well past the
// gaps inside a reply and well short of a person's patience.
constexpr milliseconds kReplyQuiet{100};

constexpr milliseconds kQuietLineAnswer{250};

} // namespace

ConversationState::ConversationState(const Conversation::Settings& settings)
    : m_givenSet(settings.givenSet), m_replyTimeout(settings.replyTimeout),
      m_lineRate(settings.lineRate) {}

milliseconds ConversationState::quietLineWait() const {
    return std::min(m_replyTimeout, kQuietLineAnswer);
}

void ConversationState::changeLineRate(int rate) {
    m_lineRate = rate;
    say(Outcomes::LineRate{rate});
}

std::optional<Outcome> ConversationState::takeOutcome() {
    if (m_outcomes.empty())
        return std::nullopt;
    Outcome outcome = std::move(m_outcomes.front());
    m_outcomes.pop_front();
    return outcome;
}

milliseconds ConversationState::guard() const {
    if (const auto set = m_set ? m_set : m_givenSet)
        return Conversation::guardTime(*set);
    // "OK" came: the own set or the "OK+" set, whose pace is the same.
    return m_atSetsAnswered ? Conversation::guardTime(CommandSet::Plain) : milliseconds{0};
}

ConversationState::Ask ConversationState::ask(std::u16string command, milliseconds wait) {
    begin(command + m_commandEnd, wait, Phase::ToWrite, {});
    return Ask{*this};
}

ConversationState::Ask ConversationState::hear(std::u16string sent, milliseconds wait) {
    // What the driver wrote went out as the port opened; the time it did is the first
    // time handed in, so the wait starts then.
    begin(std::move(sent), wait, Phase::FirstByte, TimePoint::max());
    return Ask{*this};
}

void ConversationState::begin(std::u16string command, milliseconds wait, Phase phase,
                              TimePoint sentAt) {
    m_command = std::move(command);
    m_wait = wait;
    m_phase = phase;
    m_firstByteBy = sentAt == TimePoint::max() ? TimePoint::max() : sentAt + wait;
    m_commandLeft = true;
    m_received.clear();
}

std::optional<std::u16string> ConversationState::transmit(TimePoint now) {
    if (m_phase != Phase::ToWrite)
        return std::nullopt;
    if (m_lastByteAt && now < *m_lastByteAt + guard())
        return std::nullopt;
    m_phase = Phase::FirstByte;
    m_firstByteBy = now + m_wait;
    return m_command;
}

void ConversationState::written(TimePoint now, bool inTime) {
    if (m_phase != Phase::FirstByte && m_phase != Phase::Gathering)
        return;
    // What came while the command still waited in the computer is no answer to it.
    m_phase = Phase::FirstByte;
    m_received.clear();
    m_firstByteBy = now + m_wait;
    m_commandLeft = inTime;
}

bool ConversationState::received(std::u16string_view bytes, TimePoint now) {
    if (bytes.empty())
        return false;
    m_lastByteAt = now;
    if (m_phase == Phase::FirstByte) {
        if (m_firstByteBy == TimePoint::max())
            m_firstByteBy = now + m_wait;
        m_phase = Phase::Gathering;
        // A module that never pauses still ends its reply a wait after its first byte.
        m_latest = now + m_wait;
    }
    if (m_phase != Phase::Gathering)
        return false; // nothing was asked: no reply to anything, only the pace it sets
    m_received += bytes;
    m_replyEndsBy = std::min(m_latest, now + std::min(m_wait, kReplyQuiet));
    return false;
}

bool ConversationState::timeReached(TimePoint now) {
    if (m_phase == Phase::FirstByte && m_firstByteBy == TimePoint::max())
        m_firstByteBy = now + m_wait;
    if (m_phase == Phase::FirstByte && now >= m_firstByteBy) {
        end(false);
        return true;
    }
    if (m_phase == Phase::Gathering && now >= m_replyEndsBy) {
        end(true);
        return true;
    }
    return false;
}

void ConversationState::end(bool answered) {
    m_phase = Phase::Idle;
    say(Outcomes::Exchanged{m_command, answered ? std::optional(m_received) : std::nullopt,
                            m_lineRate, m_commandLeft});
    m_reply = Reply{answered, answered ? std::move(m_received) : std::u16string(), m_commandLeft};
    if (!m_commandEnd.empty() && m_reply.text.ends_with(m_commandEnd))
        m_reply.text.resize(m_reply.text.size() - m_commandEnd.size());
    m_received.clear();
}

std::optional<ConversationState::TimePoint> ConversationState::wakeAt() const {
    switch (m_phase) {
    case Phase::Idle:
        return std::nullopt;
    case Phase::ToWrite:
        if (m_lastByteAt)
            return *m_lastByteAt + guard();
        return TimePoint::min();
    case Phase::FirstByte:
        return m_firstByteBy == TimePoint::max() ? TimePoint::min() : m_firstByteBy;
    case Phase::Gathering:
        return m_replyEndsBy;
    }
    return std::nullopt;
}
