// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>

class HangGuard;
class StressReport;
class StressWindow;

// The window-level stress scenarios. Each adds its figures to the report and leaves
// the window disconnected, with no module under its link name.

// Connect, then Disconnect, `cycles` times while the module streams.
void connectCycles(StressWindow& window, HangGuard& guard, StressReport& report, int cycles);
// Another program holds the port, the window's Connect is refused; it lets go, and
// the next Connect opens.
void heldPortCycles(StressWindow& window, HangGuard& guard, StressReport& report, int cycles);
// The module hangs up mid-stream; a new one appears under the same link name and the
// user connects again.
void unplugCycles(StressWindow& window, HangGuard& guard, StressReport& report, int cycles);
// `bytes` streamed into the answer box at the fastest rate the pickers offer.
void longStream(StressWindow& window, HangGuard& guard, StressReport& report, std::size_t bytes);
