// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "CommandSet.h"
#include "Outcomes.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// A conversation with one module over one open port, for every command set: the probes
// that find the set, then each request in that set's commands, at its firmware's pace.
// It does no I/O and has no clock: bytes received and the time go in; bytes to write,
// the time to be woken at and outcomes come out. So a blocking loop and an event loop
// drive it alike, and a test drives it step by step.
//
// A driver, after any input and after making a request:
//   1. takes every outcome with poll() (a LineRate is applied to the port at once);
//   2. writes each pollTransmit(now) as one write, then, when it knows, says with
//      handleWritten() when the command had left the computer;
//   3. waits for bytes or for pollTimeout(): handleReceived() or handleTimeout();
// and repeats until idle() and poll() is empty. An event-driven driver does 1 and 2
// in one "drive" function called from its port and timer events, and restarts a
// one-shot timer at pollTimeout(); a blocking one loops.
//
// Requests queue and run one after the other. One that needs the set (every one but
// findSet) waits for it: made while the set is being found, it runs once it is known.
// After a finding stopped at "OK" to "AT" (AtSetsAnswered), setName runs at once in the
// text both sets share and its reply tells them apart; setPin and setModuleRate first
// tell them apart with the version queries, once per conversation.
class Conversation {
public:
    using Clock = std::chrono::steady_clock;
    using TimePoint = Clock::time_point;

    struct Settings {
        std::optional<CommandSet> givenSet; // nothing: found by the probes
        int lineRate = 9600;                // the port's rate as it opens
        std::chrono::milliseconds replyTimeout{1000};
    };

    struct FindSet {
        // "AT" went out as the port opened (the window's Connect): its reply is waited
        // for, it is not written again.
        bool atWritten = false;
        // Stop at AtSetsAnswered rather than query to tell the two sets apart.
        bool stopBeforeTellingApart = false;
        // With a given set, its probe alone (find-rate at one rate); otherwise silence
        // brings the other sets' probes too.
        bool givenSetOnly = false;
        // "AT" met by silence goes out once more, after the other probes, before the
        // module is called silent (it may have been deaf after its last reply to someone
        // else).
        bool repeatSilentProbe = true;
    };

    explicit Conversation(Settings settings);
    ~Conversation();
    Conversation(const Conversation&) = delete;
    Conversation& operator=(const Conversation&) = delete;
    Conversation(Conversation&&) noexcept;
    Conversation& operator=(Conversation&&) noexcept;

    // Requests.
    void findSet(FindSet how);
    // Resumes a finding stopped at AtSetsAnswered; nothing when the set is known.
    void tellApart();
    void setName(std::u16string name);
    void setPin(std::u16string pin);
    void setModuleRate(int rate);
    // Everything the set can report, as InfoValue outcomes; a failed query is said and
    // the next is still asked.
    void readInfo();

    // Inputs.
    void handleReceived(std::u16string_view bytes, TimePoint now);
    // The last write left the computer at `now` (`inTime`: within its write time-out);
    // what came before it is no reply to it. Optional: without it the write counts as
    // gone when pollTransmit handed it over.
    void handleWritten(TimePoint now, bool inTime);
    // Called at or after pollTimeout().
    void handleTimeout(TimePoint now);
    // The driver changed the port's rate on its own (find-rate's next rate).
    void lineRateIs(int rate);

    // Outputs.
    std::optional<Outcome> poll();
    std::optional<std::u16string> pollTransmit(TimePoint now);
    std::optional<TimePoint> pollTimeout() const;
    // Nothing running nor queued (outcomes may still wait in poll()). A finding stopped
    // at AtSetsAnswered is idle.
    bool idle() const;

    // The set the requests go out in, once known.
    std::optional<CommandSet> commandSet() const;
    int lineRate() const;

    // The pause a module of `set` needs after its reply before it hears a command.
    static std::chrono::milliseconds guardTime(CommandSet set);

private:
    struct State;
    std::unique_ptr<State> m_state;
};
