// SPDX-License-Identifier: GPL-3.0-or-later
#include "FarEnd.h"

#include "LineRate.h"
#include "SystemError.h"

#include <algorithm>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

FarEnd::FarEnd(const std::string& path) {
    m_fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (m_fd < 0)
        throwErrno("open " + path);
    termios raw{};
    if (::tcgetattr(m_fd, &raw) != 0) {
        const int error = errno;
        ::close(m_fd);
        errno = error;
        throwErrno("tcgetattr " + path);
    }
    ::cfmakeraw(&raw);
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
    m_rate = bitsPerSecond;
}

std::chrono::milliseconds FarEnd::untilReadable() const {
    const auto now = Clock::now();
    if (m_rate <= 0 || m_lineFreeAt <= now)
        return std::chrono::milliseconds(0);
    return std::chrono::ceil<std::chrono::milliseconds>(m_lineFreeAt - now);
}

ssize_t FarEnd::read(char* into, std::size_t most) {
    if (m_rate <= 0)
        return ::read(m_fd, into, most);
    // Ten bits a character (start, eight data, stop); a read takes 10 ms of the line.
    const auto characterTime = std::chrono::nanoseconds(10'000'000'000LL / m_rate);
    const std::size_t perRead = static_cast<std::size_t>(std::max<long long>(1, m_rate / 1000));
    const ssize_t got = ::read(m_fd, into, std::min(most, perRead));
    if (got > 0)
        m_lineFreeAt = std::max(m_lineFreeAt, Clock::now()) + got * characterTime;
    return got;
}
