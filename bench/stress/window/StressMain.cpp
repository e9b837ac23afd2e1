// SPDX-License-Identifier: GPL-3.0-or-later
// The window under stress, over pseudo-terminals with virtual modules: many
// Connect/Disconnect cycles while the module streams, a port held by another program
// again and again, many unplugs and replugs, and a long stream into the answer box at
// the fastest rate. Prints a table of figures; fails (exit status 1) only when a
// correctness figure is off (a byte lost or altered, a box too many or too few,
// a descriptor or thread left, a port not released) or (status 3) when a call
// hangs. Times and memory are printed, never judged.
//
// Run: build/<dir>/bench/stress/stress_bench [--quick | --scale FRACTION]
#include "HangGuard.h"
#include "Scenarios.h"
#include "StressReport.h"
#include "StressScale.h"
#include "StressWindow.h"
#include "TApplication.h"

using namespace std::chrono_literals;

int main(int argc, char** argv) {
    const StressScale scale = StressScale::fromProgramArguments(argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication application(argc, argv);
    StressReport report;
    HangGuard guard(report, 120s);
    try {
        StressWindow window;
        report.measured("run", "scale", scale.describe());
        connectCycles(window, guard, report, scale.count(1000));
        heldPortCycles(window, guard, report, scale.count(100));
        unplugCycles(window, guard, report, scale.count(100));
        longStream(window, guard, report, scale.bytes(std::size_t(100) << 20));
        window.form().close();
    } catch (const std::exception& error) {
        report.expect("run", std::string("stopped by an error: ") + error.what(), 1, 0);
        report.print(stdout);
        return 1;
    }
    report.print(stdout);
    return report.passed() ? 0 : 1;
}
