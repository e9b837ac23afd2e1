// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ComPort.h"
#include "ModuleSession.h"
#include "TaskLoop.h"

#include <chrono>
#include <string>

// A module talked to from a front end without Qt: the port's events run on a
// TaskLoop, the probe goes out on every open, and what the module sends is kept
// until a reply is asked for. Everything runs on the thread that owns the loop.
class ModuleConversation {
public:
    struct Reply {
        enum class Outcome { Answered, Silent, Interrupted };
        Outcome outcome = Outcome::Silent;
        std::u16string text; // one character per byte, as received
    };

    ModuleConversation(TaskLoop& loop, ModuleSession::SayRefusal sayRefusal);
    ~ModuleConversation(); // closes the port; never throws

    TComPort& port() { return m_port; }
    ModuleSession& session() { return m_session; }

    // Opens `portName` with `settings`; the probe "AT" goes out as it opens.
    void open(const std::string& portName, const TComSettings& settings);
    void close();

    // Waits up to `timeout` for the first byte, then takes bytes until none has come
    // for `quiet` (a module ends its reply with no terminator, only a pause), at
    // most until `timeout` after the first byte. What came before is part of it
    // unless dropped with discardReceived().
    Reply awaitReply(std::chrono::milliseconds timeout, std::chrono::milliseconds quiet);
    void discardReceived();

private:
    TaskLoop& m_loop;
    TComPort m_port;
    ModuleSession m_session;
    std::u16string m_received;
};
