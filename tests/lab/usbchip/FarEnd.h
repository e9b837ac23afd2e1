// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// The serial line behind the chip: a pseudo-terminal slave whose master a virtual
// module holds. The chip keeps it open all the time (as the line is always wired)
// and runs it at the rate the chip's own clock makes, so the module hears what a
// real line at that rate would carry.
class FarEnd {
public:
    explicit FarEnd(const std::string& path); // throws std::system_error
    ~FarEnd();
    FarEnd(const FarEnd&) = delete;
    FarEnd& operator=(const FarEnd&) = delete;

    int fd() const { return m_fd; }
    // Sets input and output rate exactly (termios2, BOTHER); throws on failure.
    void setRate(long long bitsPerSecond);

private:
    int m_fd = -1;
};
