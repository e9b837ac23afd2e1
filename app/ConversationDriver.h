// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Conversation.h"
#include "Outcomes.h"

#include <QObject>
#include <QTimer>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

class TComPort;

// Drives the window's conversation with the module from the port's events and a
// one-shot timer, so the user-interface thread never waits for the module: bytes
// received and the timer's expiry go in, the commands it wants written go out on
// the port, and its outcomes are handed on, each with the request it belongs to.
class ConversationDriver : public QObject {
    Q_OBJECT
public:
    // What the user asked for, in the order asked.
    enum class Request { FindSet, SetName, SetPin, SetModuleRate };
    using OutcomeHandler = std::function<void(Request request, const Outcome& outcome)>;

    ConversationDriver(TComPort& port, OutcomeHandler onOutcome);
    ~ConversationDriver() override;

    // The port has opened at `lineRate` and "AT" has gone out: a new conversation
    // waits for its answer and finds the module's set from there.
    void start(int lineRate);
    // The port closed: the conversation ends; nothing it still meant to write goes
    // out and nothing more is said of it.
    void stop();
    bool running() const { return m_conversation != nullptr; }
    // A request is under way or queued, or an outcome waits to be said.
    bool busy() const;

    // Bytes the port delivered; the answer box has shown them already.
    void received(std::u16string_view bytes);
    // The user changed the port's rate while it is open.
    void lineRateChanged(int rate);

    // A setting the user asked for. It goes out once the set is known; when the
    // last finding ended without one (the module was silent, or answered in no set's
    // way), the set is looked for again first.
    void setName(std::u16string name);
    void setPin(std::u16string pin);
    void setModuleRate(int rate);

private:
    using Make = std::function<void(Conversation&)>;
    struct Held {
        Request request;
        Make make;
    };
    void findSet(bool atWritten);
    void ask(Request request, Make make);
    void send(Request request, const Make& make);
    // Sends the settings asked for during the finding, or drops them when it found no
    // way to talk to the module.
    void findingEnded();
    // Takes the conversation's outcomes and writes what it wants written, then sets
    // the timer for its next wait; then hands the outcomes on.
    void drive();
    void takeOutcomes();
    void deliver();
    void timedOut();

    TComPort& m_port;
    OutcomeHandler m_onOutcome;
    std::unique_ptr<Conversation> m_conversation;
    QTimer m_timer;
    // Requests made and not yet done, the oldest first: the one the next outcome is of.
    std::deque<Request> m_requests;
    // Settings asked for while the set is being found.
    std::deque<Held> m_held;
    std::deque<std::pair<Request, Outcome>> m_undelivered;
    // Whether the last finding ended with a way to talk: a set found, or "OK" to "AT".
    bool m_canTalk = false;
    bool m_finding = false;
    bool m_delivering = false;
};
