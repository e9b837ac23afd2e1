// SPDX-License-Identifier: GPL-3.0-or-later
#include "FormDriver.h"
#include "HangGuard.h"
#include "OtherProgram.h"
#include "ProcessCounts.h"
#include "Scenarios.h"
#include "StressReport.h"
#include "StressWindow.h"

#include <algorithm>
#include <cerrno>

#include <unistd.h>

using namespace std::chrono_literals;

void heldPortCycles(StressWindow& window, HangGuard& guard, StressReport& report, int cycles) {
    const char* const scenario = "port held by another program";
    // As root the lock refuses the open (11); anyone else meets the tty's exclusive mode (16).
    const QString refusal =
        QString("Unable to open com port (Error: %1)").arg(::geteuid() == 0 ? EWOULDBLOCK : EBUSY);
    const ProcessCounts before = ProcessCounts::now();
    int notHeld = 0, refusedRightly = 0, otherFailed = 0, opened = 0, notClosed = 0;
    double longestRefusal = 0;
    {
        VirtualModule module(window.moduleOptions());
        for (int cycle = 0; cycle < cycles; ++cycle) {
            const std::string which = " of cycle " + std::to_string(cycle);
            // A fresh helper process per cycle; each step of its script answers one line, and the
            // first "ok" means it now holds the port.
            OtherProgram other(module.linkPath(), {"open", "wait", "close"});
            // A cycle whose helper never takes the port is skipped whole, so refusedRightly and
            // opened also fall short of cycles.
            if (other.nextLine(10s) != "ok") {
                ++notHeld;
                continue;
            }
            // Taken per cycle, so the check below demands exactly one new box from this click.
            const std::size_t boxesBefore = window.dialogs().requests().size();
            longestRefusal = std::max(longestRefusal,
                                      window.clickConnectButton(guard, "refused Connect" + which));
            const auto& boxes = window.dialogs().requests();
            // Counts only when the port stayed closed and exactly one box appeared, an error box
            // whose text equals the refusal with the expected error number.
            if (window.showsDisconnected() && boxes.size() == boxesBefore + 1 &&
                boxes.back().kind == DialogKind::ErrorBox && boxes.back().text == refusal)
                ++refusedRightly;

            // Letting go lets the script pass "wait" and run "close"; the two remaining "ok" lines
            // and exit status 0 within 10 s each show the helper released the port and ended.
            other.letGo();
            if (other.linesUntilEnd(10s) != std::vector<std::string>(2, "ok") ||
                other.exitStatus(10s) != 0)
                ++otherFailed;
            // Cleared so the "AT" checked below must come from this Connect.
            module.clearReceived();
            window.clickConnectButton(guard, "Connect after the other let go" + which);
            // Counts only when the window shows the port open and the probe reached the module
            // within 5 s.
            if (window.showsConnected() && module.waitForReceived("AT", 5s))
                ++opened;
            window.clickConnectButton(guard, "Disconnect" + which);
            // Closed needs both the window showing closed and the module seeing the host side
            // closed within 5 s.
            if (!window.showsDisconnected() || !module.waitForHostOpen(false, 5s))
                ++notClosed;
        }
    }
    const ProcessCounts after = ProcessCounts::settledTowards(before);
    report.measured(scenario, "cycles", std::to_string(cycles));
    report.expect(scenario, "other program failed to take the port", notHeld, 0);
    // Expected to equal cycles: every cycle must be refused exactly as described.
    report.expect(scenario, "refused once, with the error number, port left closed", refusedRightly,
                  cycles);
    report.measured(scenario, "longest refused Connect", longestRefusal * 1e3, "ms");
    report.expect(scenario, "other program failed to let go", otherFailed, 0);
    report.expect(scenario, "opened after the other let go (probe arrived)", opened, cycles);
    report.expect(scenario, "Disconnect not releasing the port", notClosed, 0);
    report.expect(scenario, "descriptors left in the process", after.handles - before.handles, 0);
    report.expect(scenario, "threads left in the process", after.threads - before.threads, 0);
}
