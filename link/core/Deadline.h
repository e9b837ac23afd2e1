// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>

// Whole milliseconds left until `deadline`, rounded up so a wait never ends early;
// 0 once it has passed, and at most `longest` (the longest wait the system call takes
// for a time rather than "forever").
template <typename Milliseconds>
Milliseconds millisecondsUntil(std::chrono::steady_clock::time_point deadline,
                               Milliseconds longest) {
    using namespace std::chrono;
    const auto left = ceil<milliseconds>(deadline - steady_clock::now()).count();
    if (left <= 0)
        return 0;
    return left > static_cast<long long>(longest) ? longest : static_cast<Milliseconds>(left);
}
