// SPDX-License-Identifier: GPL-3.0-or-later
#include "ModuleConversation.h"

#include <utility>

ModuleConversation::ModuleConversation(TaskLoop& loop, ModuleSession::SayRefusal sayRefusal)
    : m_loop(loop), m_session(m_port, std::move(sayRefusal)) {
    m_port.setPoster(m_loop.poster());
    m_port.onAfterOpen = [this] {
        dropWaitingInput();
        if (m_onOpen == OnOpen::Probe)
            m_session.probe();
    };
    m_port.onRxChar = [this](int count) { m_received += m_port.readStr(count); };
}

ModuleConversation::~ModuleConversation() = default;

void ModuleConversation::open(const std::string& portName, const TComSettings& settings,
                              OnOpen onOpen) {
    m_received.clear();
    m_onOpen = onOpen;
    m_port.setPort(portName);
    m_port.setSettings(settings);
    m_port.open();
}

void ModuleConversation::close() {
    m_port.close();
}

void ModuleConversation::discardReceived() {
    if (m_port.connected())
        dropWaitingInput();
    m_received.clear();
}

void ModuleConversation::dropWaitingInput() {
    // Events the watch posted meanwhile find the input read already and do nothing.
    m_port.readStr(m_port.inputCount());
    m_received.clear();
}

ModuleConversation::Reply ModuleConversation::awaitReply(std::chrono::milliseconds timeout,
                                                         std::chrono::milliseconds quiet) {
    using Outcome = TaskLoop::Outcome;
    // What was waiting before the command was written is gone already. What came
    // while the command was still in the computer can't be an answer to it either: an
    // adapter hands over what it held at open a moment after the open. A command that
    // left at once leaves nothing to drop, and a module that answers at once is not
    // cut short.
    const TComPort::OutputSent sent = m_port.awaitOutputSent();
    if (sent != TComPort::OutputSent::AtOnce)
        dropWaitingInput();
    const bool commandLeft = sent != TComPort::OutputSent::NotInTime;

    const auto received = [this](std::size_t moreThan) {
        return [this, moreThan] { return m_received.size() > moreThan; };
    };
    const Outcome first = m_loop.runUntil(received(0), TaskLoop::Clock::now() + timeout);
    if (first == Outcome::Stopped)
        return {Reply::Outcome::Interrupted, std::move(m_received), commandLeft};
    if (first == Outcome::TimedOut)
        return {Reply::Outcome::Silent, {}, commandLeft};

    // A module that never pauses still ends its reply at the time-out.
    const auto latest = TaskLoop::Clock::now() + timeout;
    for (;;) {
        const auto quietUntil = std::min(latest, TaskLoop::Clock::now() + quiet);
        const Outcome more = m_loop.runUntil(received(m_received.size()), quietUntil);
        if (more == Outcome::Stopped)
            return {Reply::Outcome::Interrupted, std::move(m_received), commandLeft};
        if (more == Outcome::TimedOut || TaskLoop::Clock::now() >= latest)
            break;
    }
    Reply reply{Reply::Outcome::Answered, std::move(m_received), commandLeft};
    m_received.clear();
    return reply;
}

ModuleConversation::Received ModuleConversation::awaitBytes(TaskLoop::Clock::time_point until) {
    const TaskLoop::Outcome outcome =
        m_loop.runUntil([this] { return !m_received.empty(); }, until);
    Received received{outcome == TaskLoop::Outcome::Stopped, std::move(m_received)};
    m_received.clear();
    return received;
}
