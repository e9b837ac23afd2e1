// SPDX-License-Identifier: GPL-3.0-or-later
#include "ReportedWindow.h"

#include <sstream>

using namespace std::chrono_literals;

ReportedWindow::ReportedWindow(const std::vector<std::string>& command)
    : m_process(command, Process::Pipes{.input = true, .output = true}) {}

bool ReportedWindow::take(const std::string& line) {
    std::istringstream words(line);
    std::string kind;
    words >> kind;
    // Only a "shown" line counts as a repaint. "holds" also updates m_lines, and unknown lines are
    // ignored.
    if (kind == "heap") {
        words >> m_heap;
        return false;
    }
    if (kind == "holds") {
        words >> m_held >> m_lines;
        return false;
    }
    if (kind != "shown")
        return false;
    words >> m_characters >> m_lines >> m_lastPaintNs;
    return true;
}

bool ReportedWindow::waitUntilShown(const std::function<bool(long long characters)>& shown,
                                    std::chrono::steady_clock::time_point deadline) {
    // readLine returns nothing at the deadline or when the window's output ends, and either one
    // ends the wait.
    while (const auto line = m_process.readLine(deadline)) {
        if (take(*line) && shown(m_characters))
            return true;
    }
    return false;
}

void ReportedWindow::follow(std::chrono::milliseconds duration) {
    const auto until = std::chrono::steady_clock::now() + duration;
    while (const auto line = m_process.readLine(until))
        take(*line);
}

void ReportedWindow::ask(const char* command, const std::function<bool()>& answered,
                         std::chrono::steady_clock::time_point deadline) {
    // While waiting for the answer, repaint reports that come in are also taken, so characters()
    // and lines() keep up.
    m_process.write(std::string(command) + "\n");
    while (!answered()) {
        const auto line = m_process.readLine(deadline);
        if (!line)
            break;
        take(*line);
    }
}

bool ReportedWindow::waitUntilHolding(long long total,
                                      std::chrono::steady_clock::time_point deadline) {
    while (std::chrono::steady_clock::now() < deadline) {
        // Resetting to -1 keeps an earlier answer from satisfying this question.
        m_held = -1;
        ask(
            "count", [this] { return m_held >= 0; }, deadline);
        if (m_held >= total)
            return true;
        // Between questions, the reports of 100 ms are taken in, so the window is not asked
        // without a break.
        follow(100ms);
    }
    return false;
}

long long ReportedWindow::heapBytes() {
    // -1 stays if no "heap" line comes within 10 s.
    m_heap = -1;
    ask(
        "heap", [this] { return m_heap >= 0; }, std::chrono::steady_clock::now() + 10s);
    return m_heap;
}
