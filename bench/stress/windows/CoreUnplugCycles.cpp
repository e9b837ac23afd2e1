// SPDX-License-Identifier: GPL-3.0-or-later
#include "CorePort.h"
#include "CoreScenarios.h"
#include "ProcessCounts.h"
#include "RemoteModule.h"
#include "StreamPattern.h"
#include "StressReport.h"
#include "UnplugReport.h"

using namespace std::chrono_literals;

namespace {

struct UnplugCounts {
    int reconnected = 0;  // the probe reached the new module and its "OK" came back
    int streamed = 0;     // bytes of the stream arrived before the unplug
    int reportedOnce = 0; // exactly one error, the receive path's
    int closedOnce = 0;   // the port closed, onAfterClose raised once
    int eventsAfter = 0;  // receive events after the error
    int notReleased = 0;  // the module still saw the port open
};

void unplugOnce(HangGuard& guard, UnplugCounts& counts, const std::string& which) {
    RemoteModule module(kStressComPort); // plugged in as the same COM port
    CorePort link(module.portName());
    link.open(guard, "open" + which);
    if (link.port().connected() && module.waitForReceived("AT", 5s) &&
        link.ui().runUntil([&] { return link.receivedText() == u"OK"; }, 10s))
        ++counts.reconnected;

    module.startStream(std::string(kStreamPattern));
    const std::size_t chunksBefore = link.chunks().size();
    if (link.ui().runUntil([&] { return link.chunks().size() > chunksBefore + 2; }, 10s))
        ++counts.streamed;
    module.hangUp();
    {
        const auto watching = guard.watch("the error after an unplug" + which);
        link.ui().runUntil([&] { return !link.ui().errors().empty(); }, 30s);
    }
    const std::size_t chunksAtError = link.chunks().size();
    link.ui().runFor(50ms); // a late event of the old connection would run now
    const auto& errors = link.ui().errors();
    if (errors.size() == 1 && isUnplugReport(errors.front()))
        ++counts.reportedOnce;
    if (!link.port().connected() && link.afterCloseCount() == 1)
        ++counts.closedOnce;
    if (link.chunks().size() != chunksAtError)
        ++counts.eventsAfter;
    if (!module.waitForHostOpen(false, 5s))
        ++counts.notReleased;
}

} // namespace

void coreUnplugCycles(HangGuard& guard, StressReport& report, int cycles) {
    const char* const scenario = "Windows backend: unplug and replug";
    // A first cycle, not counted, makes what the process keeps for good once it has
    // met an unplug.
    UnplugCounts first;
    unplugOnce(guard, first, " to start with");
    const ProcessCounts before = ProcessCounts::now();
    UnplugCounts counts;
    for (int cycle = 0; cycle < cycles; ++cycle)
        unplugOnce(guard, counts, " of cycle " + std::to_string(cycle));
    const ProcessCounts after = ProcessCounts::settledTowards(before);
    report.measured(scenario, "cycles", std::to_string(cycles) + " (and one to start with)");
    report.expect(scenario, "reopens that worked (probe out, \"OK\" back)", counts.reconnected,
                  cycles);
    report.expect(scenario, "stream received before the unplug", counts.streamed, cycles);
    report.expect(scenario, "unplug reported exactly once", counts.reportedOnce, cycles);
    report.expect(scenario, "port closed once after the unplug", counts.closedOnce, cycles);
    report.expect(scenario, "cycles with a receive event after the error", counts.eventsAfter, 0);
    report.expect(scenario, "module still seeing the port open", counts.notReleased, 0);
    // Not judged: a lock of the C++ runtime makes its kernel event at its first
    // contention and keeps it for its life, so one or two events appear at a moment
    // chance decides, however many cycles run. A leak per cycle shows as a count
    // that grows with the cycles.
    report.measured(scenario, "handles left in the process (not judged)",
                    std::to_string(after.handles - before.handles));
    report.expect(scenario, "threads left in the process", after.threads - before.threads, 0);
}
