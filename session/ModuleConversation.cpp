// SPDX-License-Identifier: GPL-3.0-or-later
#include "ModuleConversation.h"

#include <utility>

ModuleConversation::ModuleConversation(TaskLoop& loop, ModuleSession::SayRefusal sayRefusal)
    : m_loop(loop), m_session(m_port, std::move(sayRefusal)) {
    m_port.setPoster(m_loop.poster());
    m_port.onAfterOpen = [this] { m_session.probe(); };
    m_port.onRxChar = [this](int count) { m_received += m_port.readStr(count); };
}

ModuleConversation::~ModuleConversation() = default;

void ModuleConversation::open(const std::string& portName, const TComSettings& settings) {
    m_received.clear();
    m_port.setPort(portName);
    m_port.setSettings(settings);
    m_port.open();
}

void ModuleConversation::close() {
    m_port.close();
}

void ModuleConversation::discardReceived() {
    m_received.clear();
}

ModuleConversation::Reply ModuleConversation::awaitReply(std::chrono::milliseconds timeout,
                                                         std::chrono::milliseconds quiet) {
    using Outcome = TaskLoop::Outcome;
    const auto received = [this](std::size_t moreThan) {
        return [this, moreThan] { return m_received.size() > moreThan; };
    };
    const Outcome first = m_loop.runUntil(received(0), TaskLoop::Clock::now() + timeout);
    if (first == Outcome::Stopped)
        return {Reply::Outcome::Interrupted, std::move(m_received)};
    if (first == Outcome::TimedOut)
        return {Reply::Outcome::Silent, {}};

    // A module that never pauses still ends its reply at the time-out.
    const auto latest = TaskLoop::Clock::now() + timeout;
    for (;;) {
        const auto quietUntil = std::min(latest, TaskLoop::Clock::now() + quiet);
        const Outcome more = m_loop.runUntil(received(m_received.size()), quietUntil);
        if (more == Outcome::Stopped)
            return {Reply::Outcome::Interrupted, std::move(m_received)};
        if (more == Outcome::TimedOut || TaskLoop::Clock::now() >= latest)
            break;
    }
    Reply reply{Reply::Outcome::Answered, std::move(m_received)};
    m_received.clear();
    return reply;
}
