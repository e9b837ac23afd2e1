// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// A bare pseudo-terminal pair for the tests that must control the far end
// themselves: read the line settings back, or stop reading so the line fills up.
class PtyPair {
public:
    PtyPair();  // throws std::runtime_error when the system has no pseudo-terminals
    ~PtyPair(); // closes the master
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    int master() const { return m_master; }
    const std::string& slavePath() const { return m_slavePath; }

private:
    int m_master = -1;
    std::string m_slavePath;
};
