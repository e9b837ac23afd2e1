// SPDX-License-Identifier: GPL-3.0-or-later
#include "StressScale.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string_view>

namespace {
// Small enough for every build of ./test, sanitizers included; large enough that
// every scenario runs a few times.
constexpr double kQuickFraction = 0.03;
} // namespace

StressScale StressScale::fromArguments(int argc, char** argv) {
    // No option means the full run. Any other argument count, or an unknown option, falls through
    // to the throw.
    if (argc == 1)
        return StressScale(1.0);
    const std::string_view option = argv[1];
    if (argc == 2 && option == "--quick")
        return StressScale(kQuickFraction);
    if (argc == 3 && option == "--scale") {
        std::size_t used = 0;
        double fraction = 0;
        try {
            // `used` receives how many characters stod parsed. A parse failure sets it to 0, which
            // the check below rejects.
            fraction = std::stod(argv[2], &used);
        } catch (const std::exception&) {
            used = 0;
        }
        // The whole argument must be the number, and within (0, 1]. For example, "0.5" is taken,
        // but "0.5x" and "0" are not.
        if (used == std::string_view(argv[2]).size() && fraction > 0 && fraction <= 1)
            return StressScale(fraction);
    }
    throw std::invalid_argument(usage());
}

StressScale StressScale::fromProgramArguments(int argc, char** argv) {
    try {
        return fromArguments(argc, argv);
    } catch (const std::invalid_argument& error) {
        std::fprintf(stderr, "%s\n", error.what());
        // Exit code 2 for a bad command line, after the usage is printed.
        std::exit(2);
    }
}

const char* StressScale::usage() {
    return "usage: PROGRAM [--quick | --scale FRACTION]   (no option: the full run)";
}

int StressScale::count(int full) const {
    // The result is rounded and never below 1. For example, with --quick a full count of 100 gives
    // 3, and a full count of 10 gives lround(0.3) = 0, which is raised to 1.
    return std::max(1, static_cast<int>(std::lround(full * m_fraction)));
}

std::size_t StressScale::bytes(std::size_t full) const {
    // Same rounding and floor of 1 for byte sizes, done in long long.
    return std::max<std::size_t>(1, static_cast<std::size_t>(std::llround(full * m_fraction)));
}

std::string StressScale::describe() const {
    char text[64];
    std::snprintf(text, sizeof text, "%g of the full run%s", m_fraction,
                  m_fraction == kQuickFraction ? " (--quick)" : "");
    return text;
}
