// SPDX-License-Identifier: GPL-3.0-or-later
#include "FarEnd.h"

#include "LineRate.h"
#include "SystemError.h"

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
}
