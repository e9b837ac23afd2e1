// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Conversation.h"
#include "Script.h"

#include <coroutine>
#include <deque>
#include <functional>

// What every request's steps share: one command out at a time at the set's pace, its
// reply gathered from the bytes and the time handed in, and the outcomes said.
class ConversationState {
public:
    using TimePoint = Conversation::TimePoint;
    using milliseconds = std::chrono::milliseconds;

    struct Reply {
        bool answered = false;
        std::u16string text; // as received
        bool commandLeft = true;
    };

    explicit ConversationState(const Conversation::Settings& settings);

    // Writes `command` once the module's guard time after its last reply is over, and
    // waits up to `wait` for the first byte of the reply; the reply ends at a quiet gap.
    struct Ask {
        ConversationState& state;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> waiting) noexcept { state.m_waiting = waiting; }
        Reply await_resume() { return std::move(state.m_reply); }
    };
    Ask ask(std::u16string command, milliseconds wait);
    // Waits for the reply to a command the driver wrote itself ("AT" at open).
    Ask hear(std::u16string sent, milliseconds wait);
    // `ask` with the reply time-out.
    Ask ask(std::u16string command) { return ask(std::move(command), replyTimeout()); }

    void say(Outcome outcome) { m_outcomes.push_back(std::move(outcome)); }
    std::optional<Outcome> takeOutcome();

    milliseconds replyTimeout() const { return m_replyTimeout; }
    // How long a probe after the first waits: the line is known quiet by then, and a
    // module answers within a few milliseconds, more over a radio link's round trip.
    milliseconds quietLineWait() const;

    int lineRate() const { return m_lineRate; }
    void lineRateIs(int rate) { m_lineRate = rate; }
    // Has the driver set the port to `rate` (a LineRate outcome).
    void changeLineRate(int rate);

    std::optional<CommandSet> givenSet() const { return m_givenSet; }
    std::optional<CommandSet> commandSet() const { return m_set; }
    // From now on every command asked goes out ended by `end`, and a reply ended by it is
    // handed over without it (an "OK+" module that wants CR LF).
    void endCommandsWith(std::u16string end) { m_commandEnd = std::move(end); }
    void takeSet(CommandSet set) { m_set = set; }
    bool atSetsAnswered() const { return m_atSetsAnswered; }
    void noteAtSetsAnswered(bool answered) { m_atSetsAnswered = answered; }

    // Inputs and outputs of the exchange under way; each returns whether a waiting
    // script is to be resumed.
    bool received(std::u16string_view bytes, TimePoint now);
    void written(TimePoint now, bool inTime);
    bool timeReached(TimePoint now);
    std::optional<std::u16string> transmit(TimePoint now);
    std::optional<TimePoint> wakeAt() const;
    std::coroutine_handle<> takeWaiting() { return std::exchange(m_waiting, {}); }
    bool exchanging() const { return m_phase != Phase::Idle; }

private:
    enum class Phase { Idle, ToWrite, FirstByte, Gathering };
    void begin(std::u16string command, milliseconds wait, Phase phase, TimePoint sentAt);
    void end(bool answered);
    milliseconds guard() const;

    const std::optional<CommandSet> m_givenSet;
    const milliseconds m_replyTimeout;
    int m_lineRate;
    std::optional<CommandSet> m_set;
    bool m_atSetsAnswered = false;
    std::u16string m_commandEnd;

    Phase m_phase = Phase::Idle;
    std::u16string m_command;
    milliseconds m_wait{0};
    TimePoint m_firstByteBy{};
    TimePoint
        m_replyEndsBy{}; // Gathering: the quiet gap's end, at most a wait after the first byte
    TimePoint m_latest{};
    bool m_commandLeft = true;
    std::u16string m_received;
    std::optional<TimePoint> m_lastByteAt;

    Reply m_reply;
    std::coroutine_handle<> m_waiting;
    std::deque<Outcome> m_outcomes;
};
