// SPDX-License-Identifier: GPL-3.0-or-later
#include "CorePort.h"
#include "CoreScenarios.h"
#include "ProcessCounts.h"
#include "RemoteModule.h"
#include "StreamPattern.h"
#include "StressReport.h"

#include <algorithm>

using namespace std::chrono_literals;

namespace {

struct CycleCounts {
    int notOpen = 0, stillOpen = 0, noBytes = 0, errors = 0, lateEvents = 0, brokenChunks = 0;
    std::size_t chunks = 0;
    double longestOpen = 0, longestClose = 0;
    bool released = false;
};

// One module streaming and one port for all the cycles; both are gone on return.
void runCycles(HangGuard& guard, int cycles, CycleCounts& counts) {
    RemoteModule::Options recordOnly;
    recordOnly.answerCommands = false;
    RemoteModule module(kStressComPort, recordOnly);
    CorePort link(module.portName());
    module.startStream(std::string(kStreamPattern));
    for (int cycle = 0; cycle < cycles; ++cycle) {
        const std::string which = " of cycle " + std::to_string(cycle);
        const std::size_t chunksBefore = link.chunks().size();
        counts.longestOpen = std::max(counts.longestOpen, link.open(guard, "open" + which));
        if (!link.port().connected())
            ++counts.notOpen;
        // Half the cycles close with bytes arriving, half while the watch waits.
        if (cycle % 2 == 0 &&
            !link.ui().runUntil([&] { return link.chunks().size() > chunksBefore; }, 10s))
            ++counts.noBytes;
        counts.longestClose = std::max(counts.longestClose, link.close(guard, "close" + which));
        if (link.port().connected())
            ++counts.stillOpen;
        link.ui().runFor(5ms); // what the old connection posted runs now
    }
    module.stopStream();
    counts.released = module.waitForHostOpen(false, 5s);
    const StreamPattern stream;
    counts.brokenChunks = static_cast<int>(
        std::count_if(link.chunks().begin(), link.chunks().end(),
                      [&](const std::u16string& chunk) { return !stream.isRun(chunk); }));
    counts.chunks = link.chunks().size();
    counts.errors = static_cast<int>(link.ui().errors().size());
    counts.lateEvents = link.lateEvents();
}

} // namespace

void coreConnectCycles(HangGuard& guard, StressReport& report, int cycles) {
    const char* const scenario = "Windows backend: open/close under a stream";
    // A first round makes what the process keeps for good once it has used a port and
    // a socket (under Wine a few handles); what is left is counted from then on.
    CycleCounts first;
    runCycles(guard, 1, first);
    const ProcessCounts before = ProcessCounts::now();
    CycleCounts counts;
    runCycles(guard, cycles, counts);
    const ProcessCounts after = ProcessCounts::settledTowards(before);

    report.measured(scenario, "cycles", std::to_string(cycles) + " (and one to start with)");
    report.expect(scenario, "hangs (a call not returning within the guard's limit)", 0, 0);
    report.measured(scenario, "longest open", counts.longestOpen * 1e3, "ms");
    report.measured(scenario, "longest close", counts.longestClose * 1e3, "ms");
    report.expect(scenario, "opens not leaving the port open", counts.notOpen + first.notOpen, 0);
    report.expect(scenario, "closes not leaving the port closed",
                  counts.stillOpen + first.stillOpen, 0);
    report.expect(scenario, "receive events after a close had returned",
                  counts.lateEvents + first.lateEvents, 0);
    report.expect(scenario, "cycles that waited for bytes in vain", counts.noBytes + first.noBytes,
                  0);
    report.measured(scenario, "chunks received", std::to_string(counts.chunks));
    report.expect(scenario, "chunks not a run of the stream (lost or altered bytes)",
                  counts.brokenChunks + first.brokenChunks, 0);
    report.expect(scenario, "errors raised", counts.errors + first.errors, 0);
    report.expect(scenario, "device released at the end", counts.released && first.released ? 1 : 0,
                  1);
    report.measured(scenario, "handles and threads before the counted cycles",
                    std::to_string(before.handles) + " and " + std::to_string(before.threads));
    // Not judged: a lock of the C++ runtime makes its kernel event at its first
    // contention and keeps it for its life, so one or two events appear at a moment
    // chance decides, however many cycles run. A leak per cycle shows as a count
    // that grows with the cycles.
    report.measured(scenario, "handles left in the process (not judged)",
                    std::to_string(after.handles - before.handles));
    report.expect(scenario, "threads left in the process", after.threads - before.threads, 0);
}
