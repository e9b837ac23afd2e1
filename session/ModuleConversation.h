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
        // Whether the command had left the computer within its write time-out; when
        // not, the reply was still waited for, as the bytes may yet go out.
        bool commandLeft = true;
    };

    ModuleConversation(TaskLoop& loop, ModuleSession::SayRefusal sayRefusal);
    ~ModuleConversation(); // closes the port; never throws

    TComPort& port() { return m_port; }
    ModuleSession& session() { return m_session; }

    // What goes out as the port opens: the probe "AT", or nothing (a text sent as it
    // stands, a command set whose probe is another).
    enum class OnOpen { Probe, SendNothing };

    // Opens `portName` with `settings`; what was waiting in the port is dropped.
    void open(const std::string& portName, const TComSettings& settings,
              OnOpen onOpen = OnOpen::Probe);
    void close();

    // The reply to the command just written: what the module sent after the command
    // left the computer. What was waiting when it was written (a banner or an event
    // line an adapter held while the port was closed) was dropped then, by the open
    // for the probe and by discardReceived() for the others. This first waits until
    // the command has left (the port's output queue is empty, at most the write's
    // time-out) and drops what came meanwhile; then waits up to `timeout` for the
    // first byte and takes bytes until none has come for `quiet` (a module ends its
    // reply with no terminator, only a pause), at most until `timeout` after the
    // first byte.
    Reply awaitReply(std::chrono::milliseconds timeout, std::chrono::milliseconds quiet);
    // Drops what was received and what is waiting in the port: call it right before
    // writing a command.
    void discardReceived();

    // For a driver of a Conversation: runs the port's events until bytes came or
    // `until`, and hands over what came (empty when none).
    struct Received {
        bool interrupted = false; // the loop was stopped
        std::u16string bytes;
    };
    Received awaitBytes(TaskLoop::Clock::time_point until);

private:
    void dropWaitingInput();

    TaskLoop& m_loop;
    OnOpen m_onOpen = OnOpen::Probe;
    TComPort m_port;
    ModuleSession m_session;
    std::u16string m_received;
};
