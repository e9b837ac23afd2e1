// SPDX-License-Identifier: GPL-3.0-or-later
#include "ConversationDriver.h"

#include "ComPort.h"
#include "PortRate.h"
#include "TApplication.h"

#include <QScopeGuard>

#include <algorithm>

#include <chrono>
#include <type_traits>
#include <utility>

namespace {

using Clock = Conversation::Clock;

// How long the window waits for a reply: as long as the command line's default.
constexpr std::chrono::milliseconds kReplyTimeout{1000};

// A QTimer takes an int; a wait beyond it is taken up again when the timer fires.
constexpr long long kLongestTimerWait = 24LL * 60 * 60 * 1000;

} // namespace

ConversationDriver::ConversationDriver(TComPort& port, OutcomeHandler onOutcome)
    : m_port(port), m_onOutcome(std::move(onOutcome)) {
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this,
            [this] { TApplication::guard([this] { timedOut(); }); });
}

ConversationDriver::~ConversationDriver() = default;

void ConversationDriver::start(int lineRate) {
    stop();
    m_conversation = std::make_unique<Conversation>(
        Conversation::Settings{std::nullopt, lineRate, kReplyTimeout});
    findSet(true);
    drive();
}

void ConversationDriver::findSet(bool atWritten) {
    Conversation::FindSet how;
    how.atWritten = atWritten;
    // Telling the window's own set from the "OK+" set takes a query; it waits for a
    // request that needs it, so Connect sends "AT" and nothing else to either.
    how.stopBeforeTellingApart = true;
    m_finding = true;
    m_requests.push_back(Request::FindSet);
    m_conversation->findSet(how);
}

void ConversationDriver::stop() {
    m_timer.stop();
    m_conversation.reset();
    m_requests.clear();
    m_held.clear();
    m_undelivered.clear();
    m_canTalk = false;
    m_finding = false;
}

bool ConversationDriver::busy() const {
    return m_conversation && (!m_conversation->idle() || !m_undelivered.empty());
}

void ConversationDriver::received(std::u16string_view bytes) {
    if (!m_conversation)
        return;
    m_conversation->handleReceived(bytes, Clock::now());
    drive();
}

void ConversationDriver::lineRateChanged(int rate) {
    if (!m_conversation)
        return;
    m_conversation->lineRateIs(rate);
    drive();
}

void ConversationDriver::setName(std::u16string name) {
    ask(Request::SetName, [name](Conversation& c) { c.setName(name); });
}

void ConversationDriver::setPin(std::u16string pin) {
    ask(Request::SetPin, [pin](Conversation& c) { c.setPin(pin); });
}

void ConversationDriver::setModuleRate(int rate) {
    ask(Request::SetModuleRate, [rate](Conversation& c) { c.setModuleRate(rate); });
}

void ConversationDriver::ask(Request request, Make make) {
    if (!m_conversation)
        return;
    if (!m_finding && !m_canTalk) {
        // The module was silent or answered in no set's way: perhaps the user has
        // changed the rate or woken it since. Its set is found anew, from "AT".
        findSet(false);
    }
    if (m_finding)
        m_held.push_back({request, std::move(make)});
    else
        send(request, make);
    drive();
}

void ConversationDriver::send(Request request, const Make& make) {
    m_requests.push_back(request);
    make(*m_conversation);
}

void ConversationDriver::findingEnded() {
    m_finding = false;
    // Without a way to talk to the module its settings can't go out; the silence or
    // the odd answer has been said, and one finding per press is enough.
    std::deque<Held> held = std::exchange(m_held, {});
    if (!m_canTalk)
        return;
    for (const Held& each : held)
        send(each.request, each.make);
}

void ConversationDriver::timedOut() {
    if (!m_conversation)
        return;
    m_conversation->handleTimeout(Clock::now());
    drive();
}

void ConversationDriver::drive() {
    if (!m_conversation)
        return;
    const Clock::time_point now = Clock::now();
    takeOutcomes();
    while (std::optional<std::u16string> command = m_conversation->pollTransmit(now)) {
        m_port.writeStr(*command);
        takeOutcomes();
    }
    if (const std::optional<Clock::time_point> wakeAt = m_conversation->pollTimeout()) {
        // A wake-up already due may be the clock's earliest time, which no subtraction
        // from now can reach without overflowing.
        const auto wait = *wakeAt <= now
                              ? std::chrono::milliseconds{0}
                              : std::chrono::ceil<std::chrono::milliseconds>(*wakeAt - now);
        m_timer.start(static_cast<int>(std::min<long long>(wait.count(), kLongestTimerWait)));
    } else {
        m_timer.stop();
    }
    deliver();
}

void ConversationDriver::takeOutcomes() {
    while (std::optional<Outcome> outcome = m_conversation->poll()) {
        const Request request = m_requests.empty() ? Request::FindSet : m_requests.front();
        if (const auto* rate = std::get_if<Outcomes::LineRate>(&*outcome))
            runPortAt(m_port, rate->rate); // before anything more is written
        if (std::holds_alternative<Outcomes::SetFound>(*outcome) ||
            std::holds_alternative<Outcomes::AtSetsAnswered>(*outcome))
            m_canTalk = true;
        if (request == Request::FindSet && (std::holds_alternative<Outcomes::Silence>(*outcome) ||
                                            std::holds_alternative<Outcomes::Unexpected>(*outcome)))
            m_canTalk = false;
        const bool done = std::holds_alternative<Outcomes::Done>(*outcome);
        if (done && !m_requests.empty())
            m_requests.pop_front();
        m_undelivered.emplace_back(request, std::move(*outcome));
        if (done && request == Request::FindSet)
            findingEnded();
    }
}

void ConversationDriver::deliver() {
    // A box the handler shows runs its own event loop, in which the port's events and
    // the timer go on driving the conversation; their outcomes wait here, in order.
    if (m_delivering)
        return;
    m_delivering = true;
    const auto done = qScopeGuard([this] { m_delivering = false; });
    while (!m_undelivered.empty()) {
        auto [request, outcome] = std::move(m_undelivered.front());
        m_undelivered.pop_front();
        m_onOutcome(request, outcome);
    }
}
