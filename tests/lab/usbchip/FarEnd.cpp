// SPDX-License-Identifier: GPL-3.0-or-later
#include "FarEnd.h"

#include "LineRate.h"
#include "SystemError.h"

#include <algorithm>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

FarEnd::FarEnd(const std::string& path) {
    // Non-blocking, so reads and writes return at once and any waiting is left to the caller.
    m_fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (m_fd < 0)
        throwErrno("open " + path);
    termios raw{};
    if (::tcgetattr(m_fd, &raw) != 0) {
        // errno is kept across close so that the thrown error carries tcgetattr's cause; the same
        // is done for tcsetattr below.
        const int error = errno;
        ::close(m_fd);
        errno = error;
        throwErrno("tcgetattr " + path);
    }
    ::cfmakeraw(&raw);
    // CLOCAL ignores the modem control lines and CREAD enables the receiver.
    raw.c_cflag |= CLOCAL | CREAD;
    if (::tcsetattr(m_fd, TCSANOW, &raw) != 0) {
        const int error = errno;
        ::close(m_fd);
        errno = error;
        throwErrno("tcsetattr " + path);
    }
}

FarEnd::~FarEnd() {
    ::close(m_fd);
}

void FarEnd::setRate(long long bitsPerSecond) {
    if (!setLineRate(m_fd, static_cast<int>(bitsPerSecond)))
        throwErrno("set the far end's rate");
    // The pacing rate changes only once the line accepts it, so a failure keeps the old pacing.
    m_rate = bitsPerSecond;
}

namespace {
std::chrono::milliseconds until(std::chrono::steady_clock::time_point at, long long rate) {
    const auto now = std::chrono::steady_clock::now();
    // A rate of 0 or less means the line is not paced and never waits.
    if (rate <= 0 || at <= now)
        return std::chrono::milliseconds(0);
    return std::chrono::ceil<std::chrono::milliseconds>(at - now);
}

// Ten bits a character: start, eight data, stop.
std::chrono::nanoseconds characterTime(long long rate) {
    // At 9600 baud this gives 1,041,666 ns per character.
    return std::chrono::nanoseconds(10'000'000'000LL / rate);
}
} // namespace

std::chrono::milliseconds FarEnd::untilReadable() const {
    return until(m_lineFreeAt, m_rate);
}

std::chrono::milliseconds FarEnd::untilWritable() const {
    return until(m_sentAt, m_rate);
}

namespace {
// What the line carries in 10 ms, at least one character.
std::size_t perPass(long long rate) {
    // At 9600 baud this is 9 characters; at 300 baud the 0 is raised to 1.
    return static_cast<std::size_t>(std::max<long long>(1, rate / 1000));
}
} // namespace

ssize_t FarEnd::write(const char* from, std::size_t size) {
    if (m_rate <= 0)
        return ::write(m_fd, from, size);
    const ssize_t done = ::write(m_fd, from, std::min(size, perPass(m_rate)));
    if (done > 0)
        m_sentAt = std::max(m_sentAt, Clock::now()) + done * characterTime(m_rate);
    return done;
}

ssize_t FarEnd::read(char* into, std::size_t most) {
    if (m_rate <= 0)
        return ::read(m_fd, into, most);
    const ssize_t got = ::read(m_fd, into, std::min(most, perPass(m_rate)));
    if (got > 0)
        m_lineFreeAt = std::max(m_lineFreeAt, Clock::now()) + got * characterTime(m_rate);
    return got;
}
