// SPDX-License-Identifier: GPL-3.0-or-later
#include "CorePort.h"
#include "CoreScenarios.h"
#include "ProcessCounts.h"
#include "RemoteModule.h"
#include "StreamPattern.h"
#include "StressReport.h"

#include <algorithm>

using namespace std::chrono_literals;

void coreConnectCycles(HangGuard& guard, StressReport& report, int cycles) {
    const char* const scenario = "Windows backend: open/close under a stream";
    ProcessCounts before, after;
    int notOpen = 0, stillOpen = 0, noBytes = 0, errors = 0, lateEvents = 0, brokenChunks = 0;
    std::size_t chunks = 0;
    double longestOpen = 0, longestClose = 0;
    bool released = false;
    {
        RemoteModule::Options recordOnly;
        recordOnly.answerCommands = false;
        RemoteModule module(kStressComPort, recordOnly);
        CorePort link(module.portName());
        module.startStream(kStressStream);
        // Cycle 0 also makes what the process keeps for good once it has used a port
        // (under Wine a few handles); what is left is counted from cycle 1 on.
        for (int cycle = 0; cycle <= cycles; ++cycle) {
            if (cycle == 1)
                before = ProcessCounts::now();
            const std::string which = " of cycle " + std::to_string(cycle);
            const std::size_t chunksBefore = link.chunks().size();
            longestOpen = std::max(longestOpen, link.open(guard, "open" + which));
            if (!link.port().connected())
                ++notOpen;
            // Half the cycles close with bytes arriving, half while the watch waits.
            if (cycle % 2 == 0 &&
                !link.ui().runUntil([&] { return link.chunks().size() > chunksBefore; }, 10s))
                ++noBytes;
            longestClose = std::max(longestClose, link.close(guard, "close" + which));
            if (link.port().connected())
                ++stillOpen;
            link.ui().runFor(5ms); // what the old connection posted runs now
        }
        after = ProcessCounts::settledTowards(before);
        module.stopStream();
        released = module.waitForHostOpen(false, 5s);
        const StreamPattern stream(kStressStream);
        brokenChunks = static_cast<int>(
            std::count_if(link.chunks().begin(), link.chunks().end(),
                          [&](const std::u16string& chunk) { return !stream.isRun(chunk); }));
        chunks = link.chunks().size();
        errors = static_cast<int>(link.ui().errors().size());
        lateEvents = link.lateEvents();
    }
    report.measured(scenario, "cycles", std::to_string(cycles) + " (and one to start with)");
    report.expect(scenario, "hangs (a call not returning within the guard's limit)", 0, 0);
    report.measured(scenario, "longest open", longestOpen * 1e3, "ms");
    report.measured(scenario, "longest close", longestClose * 1e3, "ms");
    report.expect(scenario, "opens not leaving the port open", notOpen, 0);
    report.expect(scenario, "closes not leaving the port closed", stillOpen, 0);
    report.expect(scenario, "receive events after a close had returned", lateEvents, 0);
    report.expect(scenario, "cycles that waited for bytes in vain", noBytes, 0);
    report.measured(scenario, "chunks received", std::to_string(chunks));
    report.expect(scenario, "chunks not a run of the stream (lost or altered bytes)", brokenChunks,
                  0);
    report.expect(scenario, "errors raised", errors, 0);
    report.expect(scenario, "device released at the end", released ? 1 : 0, 1);
    report.measured(scenario, "handles and threads after the first cycle",
                    std::to_string(before.handles) + " and " + std::to_string(before.threads));
    report.expect(scenario, "handles left in the process", after.handles - before.handles, 0);
    report.expect(scenario, "threads left in the process", after.threads - before.threads, 0);
}
