// SPDX-License-Identifier: GPL-3.0-or-later
#include "CorePort.h"

CorePort::CorePort(const std::string& portName) {
    // The poster is set before anything else, so the port's events are delivered through the
    // program's own user-interface loop.
    m_port.setPoster(m_ui.poster());
    m_port.setPort(portName);
    // Every successful open writes the probe once the port reports it open.
    m_port.onAfterOpen = [this] { m_port.writeStr(u"AT"); };
    m_port.onAfterClose = [this] { ++m_afterCloseCount; };
    m_port.onRxChar = [this](int count) {
        // The flag is true from a returned close until the next open has returned; a receive event
        // in that span counts as late, yet its chunk is still stored.
        if (m_closeReturned)
            ++m_lateEvents;
        m_chunks.push_back(m_port.readStr(count));
    };
}

double CorePort::open(HangGuard& guard, const std::string& what) {
    return guard.timed(what, [&] {
        m_port.open();
        m_closeReturned = false;
    });
}

double CorePort::close(HangGuard& guard, const std::string& what) {
    const double seconds = guard.timed(what, [&] { m_port.close(); });
    // Set only after the timed close returns, so events that run during the close are not counted
    // as late.
    m_closeReturned = true;
    return seconds;
}

std::u16string CorePort::receivedText() const {
    // All chunks joined in the order they arrived.
    std::u16string text;
    for (const std::u16string& chunk : m_chunks)
        text += chunk;
    return text;
}
