// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

// The figures of a stress run as one table. A figure is either a measurement, printed
// and never judged (times, rates, memory: the machines are shared and noisy), or a
// correctness figure with the one value it must have (hangs, bytes lost, boxes
// shown, descriptors left), which decides whether the run passed.
class StressReport {
public:
    void measured(const std::string& scenario, const std::string& figure, const std::string& value);
    void measured(const std::string& scenario, const std::string& figure, double value,
                  const char* unit);
    void expect(const std::string& scenario, const std::string& figure, long long value,
                long long required);

    bool passed() const;
    // A Markdown table, then one line naming every figure that missed its value.
    void print(std::FILE* out) const;

private:
    struct Row {
        std::string scenario;
        std::string figure;
        std::string value;
        std::string required; // empty: a measurement
        bool ok = true;
    };
    void add(Row row);

    mutable std::mutex m_mutex; // the hang guard prints from its own thread
    std::vector<Row> m_rows;
};
