// SPDX-License-Identifier: GPL-3.0-or-later
#include "Conversation.h"

#include "ConversationState.h"
#include "SetConversations.h"
#include "SetFinding.h"

#include <deque>

namespace {

// One queued call: `kind` picks the script, `how` is read only for FindSet, `text` only for Name
// and Pin, and `rate` only for ModuleRate.
struct Request {
    enum class Kind { FindSet, TellApart, Name, Pin, ModuleRate, Info };
    Kind kind = Kind::FindSet;
    Conversation::FindSet how;
    std::u16string text;
    int rate = 0;
};

// Each set's requests.
struct SetRequests {
    // One entry per request that needs a known set, so inModuleSet picks the table by set once and
    // then the function by kind.
    Script<bool> (*setName)(ConversationState&, std::u16string);
    Script<bool> (*setPin)(ConversationState&, std::u16string);
    Script<bool> (*setModuleRate)(ConversationState&, int);
    Script<bool> (*readInfo)(ConversationState&);
};

// The tables are static, so the returned reference stays valid; OkPlus, and any value the switch
// does not list, reaches the final return.
const SetRequests& requestsOf(CommandSet set) {
    static constexpr SetRequests plain{&PlainConversation::setName, &PlainConversation::setPin,
                                       &PlainConversation::setModuleRate,
                                       &PlainConversation::readInfo};
    static constexpr SetRequests crLf{&CrLfConversation::setName, &CrLfConversation::setPin,
                                      &CrLfConversation::setModuleRate,
                                      &CrLfConversation::readInfo};
    static constexpr SetRequests okPlus{&OkPlusConversation::setName, &OkPlusConversation::setPin,
                                        &OkPlusConversation::setModuleRate,
                                        &OkPlusConversation::readInfo};
    switch (set) {
    case CommandSet::Plain:
        return plain;
    case CommandSet::CrLf:
        return crLf;
    case CommandSet::OkPlus:
        break;
    }
    return okPlus;
}

// A request in the set the module takes, found first when it is not known yet.
Script<bool> inModuleSet(ConversationState& state, Request request) {
    using Kind = Request::Kind;
    // With the set unknown, a name request after an "OK" to "AT" goes out in the text both sets
    // share. Any other request first tells the sets apart by query, or runs a full finding with
    // default FindSet options when no "AT" was answered. A failed finding ends the request as
    // false with nothing sent.
    if (!state.commandSet()) {
        if (state.atSetsAnswered() && request.kind == Kind::Name)
            co_return co_await setNameOnAtSets(state, request.text);
        bool known = false;
        if (state.atSetsAnswered())
            known = co_await SetFinding::tellAtSetsApart(state);
        else
            known = co_await SetFinding::find(state, Conversation::FindSet());
        if (!known)
            co_return false;
    }
    // Relies on a true result from the finding above having left a set stored.
    const SetRequests& requests = requestsOf(*state.commandSet());
    switch (request.kind) {
    case Kind::Name:
        co_return co_await requests.setName(state, request.text);
    case Kind::Pin:
        co_return co_await requests.setPin(state, request.text);
    case Kind::ModuleRate:
        co_return co_await requests.setModuleRate(state, request.rate);
    default:
        co_return co_await requests.readInfo(state);
    }
}

Script<bool> tellApartIfNeeded(ConversationState& state) {
    // Nothing to tell apart when the set is known, or when no finding stopped at "OK" to "AT";
    // both count as success with nothing sent.
    if (state.commandSet() || !state.atSetsAnswered())
        co_return true;
    co_return co_await SetFinding::tellAtSetsApart(state);
}

Script<bool> scriptOf(ConversationState& state, const Request& request) {
    switch (request.kind) {
    case Request::Kind::FindSet:
        return SetFinding::find(state, request.how);
    case Request::Kind::TellApart:
        return tellApartIfNeeded(state);
    default:
        // inModuleSet takes the request by value, so its coroutine keeps its own copy after pump
        // pops the queue front.
        return inModuleSet(state, request);
    }
}

} // namespace

struct Conversation::State {
    explicit State(const Settings& settings) : talk(settings) {}

    // Runs the next requests until one waits for the module.
    void pump() {
        // Loops because a script may end inside start() without asking the module, as after a
        // refusal, and the next request must then start. It returns only when a script waits on
        // the module or the queue is empty.
        for (;;) {
            if (running) {
                if (!running->done())
                    return;
                running->result(); // an exception that left the script leaves here
                running.reset();
                // Every finished request, whether true or false, is followed by one Done outcome.
                talk.say(Outcomes::Done{});
            }
            if (queue.empty())
                return;
            running.emplace(scriptOf(talk, queue.front()));
            queue.pop_front();
            running->start();
        }
    }

    void resumeWaiting() {
        // takeWaiting clears the handle, so the script is resumed only once. The resumed script
        // may begin its next exchange or finish, and pump then moves on.
        if (const std::coroutine_handle<> waiting = talk.takeWaiting())
            waiting.resume();
        pump();
    }

    void add(Request request) {
        queue.push_back(std::move(request));
        // A request made while nothing runs starts here, so its first command may already be due
        // from pollTransmit.
        pump();
    }

    ConversationState talk;
    std::deque<Request> queue;
    std::optional<Script<bool>> running;
};

Conversation::Conversation(Settings settings) : m_state(std::make_unique<State>(settings)) {}

Conversation::~Conversation() = default;
Conversation::Conversation(Conversation&&) noexcept = default;
Conversation& Conversation::operator=(Conversation&&) noexcept = default;

void Conversation::findSet(FindSet how) {
    m_state->add({Request::Kind::FindSet, how, {}, 0});
}

void Conversation::tellApart() {
    m_state->add({Request::Kind::TellApart, {}, {}, 0});
}

void Conversation::setName(std::u16string name) {
    m_state->add({Request::Kind::Name, {}, std::move(name), 0});
}

void Conversation::setPin(std::u16string pin) {
    m_state->add({Request::Kind::Pin, {}, std::move(pin), 0});
}

void Conversation::setModuleRate(int rate) {
    m_state->add({Request::Kind::ModuleRate, {}, {}, rate});
}

void Conversation::readInfo() {
    m_state->add({Request::Kind::Info, {}, {}, 0});
}

void Conversation::handleReceived(std::u16string_view bytes, TimePoint now) {
    // received() returns false on every path, so bytes never end a reply or resume the script; the
    // end comes from handleTimeout once the quiet gap passes.
    m_state->talk.received(bytes, now);
}

void Conversation::handleWritten(TimePoint now, bool inTime) {
    m_state->talk.written(now, inTime);
}

void Conversation::handleTimeout(TimePoint now) {
    // True when the exchange just ended, either with no first byte in time or after the quiet gap;
    // the waiting script then gets its Reply.
    if (m_state->talk.timeReached(now))
        m_state->resumeWaiting();
}

void Conversation::lineRateIs(int rate) {
    // Only records the rate; unlike changeLineRate, it says no LineRate outcome.
    m_state->talk.lineRateIs(rate);
}

std::optional<Outcome> Conversation::poll() {
    return m_state->talk.takeOutcome();
}

std::optional<std::u16string> Conversation::pollTransmit(TimePoint now) {
    return m_state->talk.transmit(now);
}

std::optional<Conversation::TimePoint> Conversation::pollTimeout() const {
    return m_state->talk.wakeAt();
}

bool Conversation::idle() const {
    return !m_state->running && m_state->queue.empty();
}

std::optional<CommandSet> Conversation::commandSet() const {
    return m_state->talk.commandSet();
}

int Conversation::lineRate() const {
    return m_state->talk.lineRate();
}

std::chrono::milliseconds Conversation::guardTime(CommandSet set) {
    // Users of the own set's and the "OK+" set's modules report about one command a
    // second: a command within it after the last reply is lost. The CR LF set waits
    // for the line end and needs none.
    return set == CommandSet::CrLf ? std::chrono::milliseconds{0} : std::chrono::milliseconds{1000};
}
