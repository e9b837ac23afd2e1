// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class HangGuard;
class StressReport;

// The Windows backend's stress scenarios at core level, against a module that
// module-remote plays on the Linux side of Wine. Each adds its figures to the report.

// Open, then close, `cycles` times while the module streams.
void coreConnectCycles(HangGuard& guard, StressReport& report, int cycles);
// The module hangs up mid-stream; a new one appears as the same COM port and the
// port opens again.
void coreUnplugCycles(HangGuard& guard, StressReport& report, int cycles);

// The COM port module-remote plays the modules as.
inline constexpr const char* kStressComPort = "COM7";
