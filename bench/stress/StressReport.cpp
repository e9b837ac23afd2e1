// SPDX-License-Identifier: GPL-3.0-or-later
#include "StressReport.h"

void StressReport::measured(const std::string& scenario, const std::string& figure,
                            const std::string& value) {
    add({scenario, figure, value, {}, true});
}

void StressReport::measured(const std::string& scenario, const std::string& figure, double value,
                            const char* unit) {
    char text[64];
    // Three significant digits; for example, 12.345 with "s" becomes "12.3 s".
    std::snprintf(text, sizeof text, "%.3g %s", value, unit);
    measured(scenario, figure, text);
}

void StressReport::expect(const std::string& scenario, const std::string& figure, long long value,
                          long long required) {
    // A correctness row passes only when the value equals the required one exactly.
    add({scenario, figure, std::to_string(value), std::to_string(required), value == required});
}

void StressReport::add(Row row) {
    const std::lock_guard lock(m_mutex);
    m_rows.push_back(std::move(row));
}

// A report with no rows counts as passed.
bool StressReport::passed() const {
    const std::lock_guard lock(m_mutex);
    for (const Row& row : m_rows) {
        if (!row.ok)
            return false;
    }
    return true;
}

void StressReport::print(std::FILE* out) const {
    // The lock is held for the whole print, so rows added from another thread can't interleave
    // with the table.
    const std::lock_guard lock(m_mutex);
    std::fprintf(out, "\n| scenario | figure | value | required |\n|---|---|---|---|\n");
    for (const Row& row : m_rows) {
        // "-" in the required column marks a measurement. A row that missed its value is flagged
        // in place and listed again below the table.
        std::fprintf(out, "| %s | %s | %s | %s%s |\n", row.scenario.c_str(), row.figure.c_str(),
                     row.value.c_str(), row.required.empty() ? "-" : row.required.c_str(),
                     row.ok ? "" : " **FAILED**");
    }
    std::string failed;
    for (const Row& row : m_rows) {
        if (!row.ok)
            failed += "\n  " + row.scenario + ": " + row.figure + " = " + row.value +
                      ", required " + row.required;
    }
    std::fprintf(out, "\n%s%s\n",
                 failed.empty() ? "stress: every check passed" : "stress FAILED:", failed.c_str());
    std::fflush(out);
}
