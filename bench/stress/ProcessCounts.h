// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What this process holds, as the operating system counts it: before and after a
// scenario, the two must be equal, or something leaked.
struct ProcessCounts {
    int handles = 0; // open descriptors (POSIX) or kernel handles (Windows)
    int threads = 0;

    // Throws std::runtime_error when the system can't tell.
    static ProcessCounts now();
    // The counts once those above `start` have had a moment (up to 2 s) to go: a
    // thread's handle or a system library's event may outlive the call that ended
    // with it by a little. What is still there then is left behind.
    static ProcessCounts settledTowards(const ProcessCounts& start);
};

// The process's peak resident memory so far, in MB; 0 where the system doesn't tell.
double peakResidentMb();
