// SPDX-License-Identifier: GPL-3.0-or-later
#include "DocumentStream.h"
#include "FormDriver.h"
#include "HangGuard.h"
#include "ProcessCounts.h"
#include "ProcessState.h"
#include "Scenarios.h"
#include "StreamPattern.h"
#include "StressReport.h"
#include "StressWindow.h"

#include <QCoreApplication>
#include <QTest>

#include <algorithm>

using namespace std::chrono_literals;

void connectCycles(StressWindow& window, HangGuard& guard, StressReport& report, int cycles) {
    const char* const scenario = "connect/disconnect under a stream";
    // Taken before the module is made, so anything the module or the window's connections leave
    // behind shows in the comparison at the end.
    const ProcessCounts before = ProcessCounts::now();
    // Earlier scenarios' boxes stay recorded; this count is subtracted at the end so only this
    // scenario's boxes are judged.
    const std::size_t boxesBefore = window.dialogs().requests().size();
    // Lines before this number belong to earlier scenarios; the line count and the pattern check
    // start here.
    const std::uint64_t firstLine = window.nextLineNumber();
    int notConnected = 0, notDisconnected = 0, lateAppends = 0, noBytes = 0, descriptorsLeft = 0;
    double longestConnect = 0, longestDisconnect = 0;
    bool released = false;
    {
        // The module lives only in this block, so it is destroyed before the final counts are
        // taken and its own descriptors and threads are gone by then.
        VirtualModule module(window.moduleOptions());
        // No byte count is given, so the stream runs through every cycle until stopStream.
        module.startStream(std::string(kStreamPattern)); // goes out while the port is open
        for (int cycle = 0; cycle < cycles; ++cycle) {
            const std::string which = " of cycle " + std::to_string(cycle);
            longestConnect =
                std::max(longestConnect, window.clickConnectButton(guard, "Connect" + which));
            if (!window.showsConnected())
                ++notConnected;
            // Every other cycle disconnects while bytes are arriving, the rest at once.
            if (cycle % 2 == 0) {
                // The box's size and line count before waiting; any change within 10 s proves
                // bytes reached the window while connected, otherwise noBytes grows.
                const auto state = window.boxState();
                if (!waitUntil([&] { return window.boxState() != state; }, 10s))
                    ++noBytes;
            }
            longestDisconnect =
                std::max(longestDisconnect, window.clickConnectButton(guard, "Disconnect" + which));
            if (!window.showsDisconnected())
                ++notDisconnected;
            // Whatever the old connection had posted runs now, and must do nothing.
            const auto atDisconnect = window.boxState();
            // processEvents runs what is already queued and the 2 ms wait lets later posts in; any
            // change from the state at Disconnect is an append the closed connection made.
            QCoreApplication::processEvents();
            QTest::qWait(2);
            if (window.boxState() != atDisconnect)
                ++lateAppends;
        }
        module.stopStream();
        // Waits up to 5 s for the module to see the host side closed; false means the device was
        // not released.
        released = module.waitForHostOpen(false, 5s);
        // Read inside the block, while the module and its device path still exist.
        descriptorsLeft = descriptorsOnDevice(module.devicePath());
    }
    const ProcessCounts after = ProcessCounts::settledTowards(before);

    report.measured(scenario, "cycles", std::to_string(cycles));
    report.expect(scenario, "hangs (a click not returning within the guard's limit)", 0, 0);
    // Seconds times 1e3 gives milliseconds, e.g. 0.012 s is reported as 12 ms.
    report.measured(scenario, "longest Connect", longestConnect * 1e3, "ms");
    report.measured(scenario, "longest Disconnect", longestDisconnect * 1e3, "ms");
    report.expect(scenario, "Connect not showing the open port", notConnected, 0);
    report.expect(scenario, "Disconnect not showing the closed port", notDisconnected, 0);
    report.expect(scenario, "cycles with an append after Disconnect had returned", lateAppends, 0);
    report.expect(scenario, "cycles that waited for bytes in vain", noBytes, 0);
    report.measured(scenario, "lines received",
                    std::to_string(window.memo().text().lineCount() - firstLine));
    report.expect(scenario, "lines not a run of the stream (lost or altered bytes)",
                  linesNotARun(window.memo().text(), firstLine, kStreamPattern), 0);
    report.expect(scenario, "boxes shown",
                  static_cast<long long>(window.dialogs().requests().size() - boxesBefore), 0);
    report.expect(scenario, "device released at the end", released ? 1 : 0, 1);
    report.expect(scenario, "descriptors left on the device", descriptorsLeft, 0);
    report.measured(scenario, "descriptors and threads at the start",
                    std::to_string(before.handles) + " and " + std::to_string(before.threads));
    // A positive difference is descriptors still open after the settled count.
    report.expect(scenario, "descriptors left in the process", after.handles - before.handles, 0);
    report.expect(scenario, "threads left in the process", after.threads - before.threads, 0);
}
