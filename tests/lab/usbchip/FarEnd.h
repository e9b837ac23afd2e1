// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <cstddef>
#include <string>

#include <sys/types.h>

// The serial line behind the chip: a pseudo-terminal slave whose master a virtual
// module holds. The chip keeps it open all the time (as the line is always wired)
// and runs it at the rate the chip's own clock makes, so the module hears what a
// real line at that rate would carry. A pseudo-terminal hands over at once whatever
// the module wrote; the bytes are taken off it no faster than the line would bring
// them, so a burst fills the chip's buffer only as fast as a real line can.
class FarEnd {
public:
    explicit FarEnd(const std::string& path); // throws std::system_error
    ~FarEnd();
    FarEnd(const FarEnd&) = delete;
    FarEnd& operator=(const FarEnd&) = delete;

    int fd() const { return m_fd; }
    // Sets input and output rate exactly (termios2, BOTHER); throws on failure.
    void setRate(long long bitsPerSecond);

    // How long until the line brings the next byte (zero: it may be read now), and
    // the read itself: at most `most` bytes and no more than the line brings in a
    // few milliseconds, whose line time is then booked. read() returns as ::read.
    std::chrono::milliseconds untilReadable() const;
    ssize_t read(char* into, std::size_t most);
    // The other way, paced the same: how long until the line has sent what was written
    // (zero: more may be written now), and the write, of no more than the line sends
    // in a few milliseconds. write() returns as ::write.
    std::chrono::milliseconds untilWritable() const;
    ssize_t write(const char* from, std::size_t size);

private:
    using Clock = std::chrono::steady_clock;

    int m_fd = -1;
    long long m_rate = 0;           // 0 before the host set one: not paced
    Clock::time_point m_lineFreeAt; // when the bytes taken so far have come in
    Clock::time_point m_sentAt;     // when the bytes written so far have gone out
};
