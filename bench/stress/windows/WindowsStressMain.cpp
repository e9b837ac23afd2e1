// SPDX-License-Identifier: GPL-3.0-or-later
// The Windows backend under stress, as a Windows program (under Wine, against
// modules that module-remote plays on pseudo-terminals mapped as COM ports): many
// open/close cycles while the module streams, many unplugs and replugs. Prints a
// table of figures; fails (exit status 1) only when a correctness figure is off or
// (status 3) when a call hangs. Times are printed, never judged.
//
// Run: wine64 windows_stress_bench.exe [--quick | --scale FRACTION]
//      (QUENLO_MODULE_REMOTE=127.0.0.1:PORT names module-remote)
#include "CoreScenarios.h"
#include "HangGuard.h"
#include "StressReport.h"
#include "StressScale.h"

using namespace std::chrono_literals;

int main(int argc, char** argv) {
    const StressScale scale = StressScale::fromProgramArguments(argc, argv);
    StressReport report;
    HangGuard guard(report, 120s);
    report.measured("run", "scale", scale.describe());
    try {
        coreConnectCycles(guard, report, scale.count(1000));
        coreUnplugCycles(guard, report, scale.count(100));
    } catch (const std::exception& error) {
        report.expect("run", std::string("stopped by an error: ") + error.what(), 1, 0);
    }
    report.print(stdout);
    return report.passed() ? 0 : 1;
}
