// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

// What this process uses now, as the benchmark reads it before and after a run.
struct ProcessFigures {
    std::int64_t heapBytes = 0;     // in use from the heap (small blocks and mapped ones)
    std::int64_t residentBytes = 0; // resident memory
    double cpuSeconds = 0;          // all threads, since the process started

    static ProcessFigures now();
};

// The monotonic clock, in seconds.
double wallSeconds();
