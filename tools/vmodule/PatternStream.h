// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <cstddef>
#include <string>

class LineWriter;
class ModuleTerminal;
class Wakeup;

// The module's endless (or counted) stream of a repeated pattern to the host, while
// the host has the port open.
struct PatternStream {
    LineWriter& line;
    const ModuleTerminal& terminal;
    // No faster than the host's line rate (ten bits a byte), for a far end that
    // delivers at once whatever it is given.
    bool atLineRate;
    std::atomic<std::size_t>& streamed; // bytes out so far

    // Until `stop` is signalled or `totalBytes` are out (0: no end).
    void run(const std::string& pattern, std::size_t totalBytes, const Wakeup& stop) const;
};
