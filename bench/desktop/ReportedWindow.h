// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Process.h"

#include <chrono>
#include <functional>
#include <string>
#include <vector>

// A window under the desktop benchmark that reports what its text box shows
// (ShownReport.h), read as it comes.
class ReportedWindow {
public:
    explicit ReportedWindow(const std::vector<std::string>& command);

    pid_t pid() const { return m_process.pid(); }
    long long characters() const { return m_characters; }
    long long lines() const { return m_lines; }
    // When the last repaint was done, on the monotonic clock (ns).
    long long lastPaintNs() const { return m_lastPaintNs; }

    // Reads reports until one says `shown` holds of the characters then shown; false
    // if none does before the deadline or the window's end.
    bool waitUntilShown(const std::function<bool(long long characters)>& shown,
                        std::chrono::steady_clock::time_point deadline);
    // Asks what the box holds until it holds at least `total` characters; false if
    // it doesn't by the deadline. Its lines are `lines()` then.
    bool waitUntilHolding(long long total, std::chrono::steady_clock::time_point deadline);
    // Takes in the reports of `duration`.
    void follow(std::chrono::milliseconds duration);
    // The heap the window has in use, in bytes; -1 if it doesn't tell.
    long long heapBytes();

private:
    // Sends `command` and takes in reports until `answered` holds, or the deadline.
    void ask(const char* command, const std::function<bool()>& answered,
             std::chrono::steady_clock::time_point deadline);
    // Takes in one line; true if it was a repaint's.
    bool take(const std::string& line);

    Process m_process;
    long long m_characters = 0;
    long long m_lines = 0;
    long long m_lastPaintNs = 0;
    long long m_heap = -1;
    long long m_held = -1;
};
