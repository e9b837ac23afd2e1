// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProcessCounts.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace {
// Counts what a directory iterator lists; it never yields "." or "..", so for /proc/self/fd and
// /proc/self/task this is the open descriptors and the threads.
int entriesIn(const char* folder) {
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder))
        ++count;
    return count;
}
} // namespace

ProcessCounts ProcessCounts::now() {
    return {entriesIn("/proc/self/fd"), entriesIn("/proc/self/task")};
}

double peakResidentMb() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        // rfind at position 0 is a prefix test; the VmHWM figure (peak resident set) is in kB, so
        // stod reads the number after the 6-character label and /1024 turns 20480 into 20 MB.
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    }
    // No file or no VmHWM line gives 0.
    return 0;
}
