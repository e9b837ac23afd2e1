// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProcessCounts.h"

#include <chrono>
#include <thread>

ProcessCounts ProcessCounts::settledTowards(const ProcessCounts& start) {
    using namespace std::chrono_literals;
    ProcessCounts counts = now();
    // At most 20 looks, 100 ms apart (about 2 s). The loop stops as soon as both counts are at or
    // below those of `start`.
    for (int look = 0;
         look < 20 && (counts.handles > start.handles || counts.threads > start.threads); ++look) {
        std::this_thread::sleep_for(100ms);
        counts = now();
    }
    return counts;
}
