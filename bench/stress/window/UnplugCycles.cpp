// SPDX-License-Identifier: GPL-3.0-or-later
#include "FormDriver.h"
#include "HangGuard.h"
#include "ProcessCounts.h"
#include "ProcessState.h"
#include "Scenarios.h"
#include "StreamPattern.h"
#include "StressReport.h"
#include "StressWindow.h"
#include "UnplugReport.h"

#include <QTest>
#include <QTextBlock>

using namespace std::chrono_literals;

namespace {

// Tallies over all cycles; the report compares each with cycles or with 0.
struct UnplugCounts {
    int reconnected = 0;   // the probe reached the new module and its "OK" was shown
    int streamShown = 0;   // bytes of the stream reached the box before the unplug
    int reportedOnce = 0;  // exactly one box, an unplug report
    int closedAfter = 0;   // the port closed and the button reads "Connect"
    int appendedAfter = 0; // something reached the box after the error box
    // Summed over the cycles from each unplugged module's device.
    int descriptorsLeft = 0;
};

void unplugOnce(StressWindow& window, HangGuard& guard, UnplugCounts& counts,
                const std::string& which) {
    VirtualModule::Options options = window.moduleOptions();
    // Answers on, so the new module replies "OK" to the window's probe.
    options.answerCommands = true;
    // Destroyed at the end of each cycle, so the next cycle's module takes the link name over.
    VirtualModule module(options); // plugged in under the same link name
    // Taken per cycle, so the unplug must add exactly one box.
    const std::size_t boxesBefore = window.dialogs().requests().size();
    window.clickConnectButton(guard, "Connect" + which);
    const AnswerText& text = window.memo().text();
    // A reconnect counts only when the port shows open, the probe arrived within 5 s and the box's
    // last line reads "OK" within 10 s.
    if (window.showsConnected() && module.waitForReceived("AT", 5s) &&
        waitUntil([&] { return text.lineText(text.lineCount() - 1) == u"OK"; }, 10s))
        ++counts.reconnected;

    module.startStream(std::string(kStreamPattern));
    const long long shownBefore = window.shownCharacters();
    // More than 1024 characters beyond the count before the stream must appear within 10 s.
    if (waitUntil([&] { return window.shownCharacters() > shownBefore + 1024; }, 10s))
        ++counts.streamShown;
    module.hangUp();
    const auto& boxes = window.dialogs().requests();
    {
        // The guard watches this wait only while the scope lasts; the wait gives up after 30 s
        // without a new box.
        const auto watching = guard.watch("the error box after an unplug" + which);
        waitUntil([&] { return boxes.size() > boxesBefore; }, 30s);
    }
    // The box's state when the error box appeared, compared after the 50 ms wait below.
    const auto atBox = window.boxState();
    QTest::qWait(50); // a late event of the old connection would land now
    // Exactly one new box, an error box, with text isUnplugReport accepts.
    if (boxes.size() == boxesBefore + 1 && boxes.back().kind == DialogKind::ErrorBox &&
        isUnplugReport(boxes.back().text.toStdString()))
        ++counts.reportedOnce;
    if (window.showsDisconnected())
        ++counts.closedAfter;
    if (window.boxState() != atBox)
        ++counts.appendedAfter;
    // Read while the module still exists, before its destructor runs at the end of the cycle.
    counts.descriptorsLeft += descriptorsOnDevice(module.devicePath());
}

} // namespace

void unplugCycles(StressWindow& window, HangGuard& guard, StressReport& report, int cycles) {
    const char* const scenario = "unplug and replug";
    const ProcessCounts before = ProcessCounts::now();
    UnplugCounts counts;
    // One window for all cycles; each call makes and destroys its own module.
    for (int cycle = 0; cycle < cycles; ++cycle)
        unplugOnce(window, guard, counts, " of cycle " + std::to_string(cycle));
    const ProcessCounts after = ProcessCounts::settledTowards(before);
    report.measured(scenario, "cycles", std::to_string(cycles));
    report.expect(scenario, "reconnects that worked (probe out, \"OK\" shown)", counts.reconnected,
                  cycles);
    report.expect(scenario, "stream shown before the unplug", counts.streamShown, cycles);
    report.expect(scenario, "unplug reported in exactly one error box", counts.reportedOnce,
                  cycles);
    report.expect(scenario, "port closed after the unplug", counts.closedAfter, cycles);
    report.expect(scenario, "cycles with an append after the error box", counts.appendedAfter, 0);
    report.expect(scenario, "descriptors left on the unplugged devices", counts.descriptorsLeft, 0);
    report.expect(scenario, "descriptors left in the process", after.handles - before.handles, 0);
    report.expect(scenario, "threads left in the process", after.threads - before.threads, 0);
}
