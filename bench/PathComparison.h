// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ConnectedForm.h"

#include <chrono>
#include <functional>
#include <memory>

// The two receive paths a benchmark run compares on the same stream.
enum class ReceivePath {
    // The answer box as it was: one appendPlainText per chunk, each an undo step,
    // shown (laid out and painted) one by one.
    OneInsertPerChunk,
    // The program's own path: AnswerBox, one edit per display frame.
    FrameBatched,
};

const char* pathName(ReceivePath path);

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
    ReceivePath path = ReceivePath::FrameBatched;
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

// Runs streams into the connected window's answer box over either path.
class PathBench {
public:
    explicit PathBench(ConnectedForm& session);
    ~PathBench();
    PathBench(const PathBench&) = delete;
    PathBench& operator=(const PathBench&) = delete;

    // Empties the box, switches to `path`, calls `start` and runs the UI thread
    // (a 10 ms timer ticking on it) until `finished` holds or `timeout` passes.
    ReceiveRun run(ReceivePath path, const std::function<void()>& start,
                   const std::function<bool()>& finished, std::chrono::seconds timeout);

    // Short replies, each after a quiet spell: the time from the module's write to
    // its line in the box, in microseconds, sorted, for each path. The paths take
    // turns reply by reply, so that a busy spell of the machine meets both.
    struct Latencies {
        std::vector<double> before; // OneInsertPerChunk
        std::vector<double> after;  // FrameBatched
    };
    Latencies replyLatencies(int repliesPerPath);

private:
    struct Probe;
    void use(ReceivePath path);
    // The time one "OK" takes from the module to the box, in microseconds; < 0 if it never came.
    double replyLatency();

    ConnectedForm& m_session;
    std::function<void(int)> m_programHandler;
    std::unique_ptr<Probe> m_probe;
};

// Prints the two runs of one stream side by side, with the ratio before / after.
void printComparison(const char* title, const ReceiveRun& before, const ReceiveRun& after);
void printLatencies(const PathBench::Latencies& latencies);
