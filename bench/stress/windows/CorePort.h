// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ComPort.h"
#include "HangGuard.h"
#include "UiThreadLoop.h"

#include <cstddef>
#include <string>
#include <vector>

// The port as the window drives it, without the window: events come through a
// user-interface thread of the program's own, every open writes the probe "AT", every
// receive event reads what it was told of, and what arrives after a close has
// returned is counted, never shown.
class CorePort {
public:
    explicit CorePort(const std::string& portName);

    // Open and close under the guard; each returns the seconds it took.
    double open(HangGuard& guard, const std::string& what);
    double close(HangGuard& guard, const std::string& what);

    UiThreadLoop& ui() { return m_ui; }
    TComPort& port() { return m_port; }
    const std::vector<std::u16string>& chunks() const { return m_chunks; }
    std::u16string receivedText() const;
    // Receive events run after a close had returned (none may).
    int lateEvents() const { return m_lateEvents; }
    int afterCloseCount() const { return m_afterCloseCount; }

private:
    UiThreadLoop m_ui;
    TComPort m_port;
    std::vector<std::u16string> m_chunks;
    bool m_closeReturned = true;
    int m_lateEvents = 0;
    int m_afterCloseCount = 0;
};
