// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ConnectedForm.h"

#include <chrono>
#include <functional>
#include <memory>

// Wall time the UI thread spent, by what it was doing (on a busy machine it
// includes time the thread waited for a CPU).
struct UiTime {
    double handOverMs = 0;    // running the watch thread's task, the receive handler left out
    double queuedCallsMs = 0; // other queued calls (Qt's own)
    double handlerMs = 0; // ComPort1RxChar: the read and the append (an insert after a quiet spell)
    double frameInsertMs = 0; // inserts at a frame's end
    double paintMs = 0;       // repaints, with the layout they need
};

struct ReceiveRun {
    bool complete = false; // everything expected arrived before the time-out
    long long characters = 0;
    int chunks = 0; // receive events
    int lines = 0;
    double seconds = 0;
    double uiCpuSeconds = 0;      // the UI thread
    double linkCpuSeconds = 0;    // the port's watch thread
    double processCpuSeconds = 0; // everything, the virtual module's threads included
    long long heapGrowthBytes = 0;
    double longestTickGapMs = 0;
    UiTime ui;
};

// Runs streams into the connected window's answer box and times what its UI
// thread does meanwhile.
class ReceiveBench {
public:
    explicit ReceiveBench(ConnectedForm& session);
    ~ReceiveBench();
    ReceiveBench(const ReceiveBench&) = delete;
    ReceiveBench& operator=(const ReceiveBench&) = delete;

    // Empties the box, calls `start` and runs the UI thread (a 10 ms timer ticking
    // on it) until `finished` holds or `timeout` passes.
    ReceiveRun run(const std::function<void()>& start, const std::function<bool()>& finished,
                   std::chrono::seconds timeout);

private:
    struct Probe;

    ConnectedForm& m_session;
    std::unique_ptr<Probe> m_probe;
};

void printRun(const char* title, const ReceiveRun& run);
