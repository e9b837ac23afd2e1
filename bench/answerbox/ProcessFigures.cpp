// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProcessFigures.h"

#include <cstdio>
#include <ctime>

#include <malloc.h>
#include <unistd.h>

namespace {

double secondsOf(clockid_t clock) {
    timespec time{};
    ::clock_gettime(clock, &time);
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) * 1e-9;
}

std::int64_t residentBytesNow() {
    long long pages = 0;
    long long resident = 0;
    // The second field of statm is resident pages. If the file cannot be opened or read, resident
    // stays 0.
    if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%lld %lld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return static_cast<std::int64_t>(resident) * ::sysconf(_SC_PAGESIZE);
}

} // namespace

ProcessFigures ProcessFigures::now() {
    // uordblks counts bytes in allocated arena chunks and hblkhd bytes in mmapped chunks, so their
    // sum is the heap in use.
    const struct mallinfo2 heap = mallinfo2();
    return {static_cast<std::int64_t>(heap.uordblks + heap.hblkhd), residentBytesNow(),
            secondsOf(CLOCK_PROCESS_CPUTIME_ID)};
}

double wallSeconds() {
    return secondsOf(CLOCK_MONOTONIC);
}
