// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <ctime>

// The clock the desktop benchmark and the windows it measures read alike: the
// system's monotonic clock, in nanoseconds.
inline long long monotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1'000'000'000LL + now.tv_nsec;
}
