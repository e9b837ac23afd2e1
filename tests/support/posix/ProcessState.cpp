// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProcessState.h"

#include <filesystem>
#include <fstream>
#include <thread>

namespace fs = std::filesystem;

// Entries are counted until the listing ends or fails. A failure to open or advance is not
// reported; the count reached so far is returned.
int openDescriptorCount() {
    int count = 0;
    std::error_code error;
    // `increment(error)` is used instead of `++` so that an entry vanishing mid-listing ends the
    // loop rather than throwing.
    for (fs::directory_iterator it("/proc/self/fd", error), end; !error && it != end;
         it.increment(error))
        ++count;
    return count;
}

int openDescriptorsOn(const std::string& path) {
    int count = 0;
    std::error_code error;
    // If /proc/self/fd cannot be opened, the error form gives an end iterator and the result is 0.
    for (const fs::directory_entry& entry : fs::directory_iterator("/proc/self/fd", error)) {
        std::error_code readError;
        // A descriptor closed between listing and reading makes `read_symlink` fail. `readError`
        // keeps that from throwing, and the empty path it returns does not match a non-empty
        // `path`.
        if (fs::read_symlink(entry.path(), readError) == path)
            ++count;
    }
    return count;
}

int descriptorsOnDevice(const std::string& path) {
    // For "/dev/pts/3" this adds the links reading "/dev/pts/3" to those reading "/dev/pts/3
    // (deleted)".
    return openDescriptorsOn(path) + openDescriptorsOn(path + " (deleted)");
}

bool waitForDescriptorsOnDevice(const std::string& path, bool open,
                                std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // Loops while presence (count above 0) differs from `open`, polling every 5 ms. The deadline
    // is checked only after a mismatch, so even a zero time-out reads once.
    while ((descriptorsOnDevice(path) > 0) != open) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

namespace {
// The state letter of /proc/self/task/<thread>/stat: "tid (name) S ...".
char threadState(pid_t thread) {
    std::ifstream stat("/proc/self/task/" + std::to_string(thread) + "/stat");
    std::string line;
    std::getline(stat, line);
    const auto nameEnd = line.rfind(')');
    // `rfind` is used because the name in parentheses may itself contain ')'. The letter sits two
    // characters past it. An unreadable file, such as a thread that has gone, leaves the line
    // empty and gives '?'.
    return nameEnd == std::string::npos || nameEnd + 2 >= line.size() ? '?' : line[nameEnd + 2];
}
} // namespace

bool waitUntilAsleep(const std::atomic<pid_t>& thread, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        // The deadline is checked first, so a zero time-out returns false without looking.
        // `thread` is reloaded on every pass, so a thread id published later is seen.
        if (thread != 0 && threadState(thread) == 'S')
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}
