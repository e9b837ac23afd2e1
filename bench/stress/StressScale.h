// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string>

// How much of each scenario a stress run does: every count and size is the full
// figure times one fraction, so a quick run keeps every scenario, only shorter.
class StressScale {
public:
    // No argument: the full run. "--quick": the small run CI makes. "--scale F": any
    // fraction in (0, 1]. Throws std::invalid_argument for anything else.
    static StressScale fromArguments(int argc, char** argv);
    // The same for a program's main(): anything else prints the usage and exits
    // with status 2.
    static StressScale fromProgramArguments(int argc, char** argv);
    static const char* usage();

    // At least one, so a scaled-down run still goes through every scenario.
    int count(int full) const;
    std::size_t bytes(std::size_t full) const;
    double fraction() const { return m_fraction; }
    std::string describe() const;

private:
    explicit StressScale(double fraction) : m_fraction(fraction) {}
    double m_fraction;
};
