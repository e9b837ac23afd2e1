// SPDX-License-Identifier: GPL-3.0-or-later
#include "HostSide.h"

#include "LineRate.h"
#include "SystemError.h"

#include <cerrno>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

HostSide::HostSide(const std::string& devicePath, int baudRate)
    : m_fd(open(devicePath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC)) {
    if (m_fd < 0) {
        throwErrno("open");
    }
    termios settings{};
    // Two separate locks: flock makes another flock-taking opener fail, and TIOCEXCL makes the
    // terminal refuse further opens. If either fails, or reading the settings fails, the
    // constructor throws.
    if (flock(m_fd, LOCK_EX | LOCK_NB) != 0 || ioctl(m_fd, TIOCEXCL) != 0 ||
        tcgetattr(m_fd, &settings) != 0) {
        throwErrno("exclusive open");
    }
    // Raw mode: no echo, no line editing and no CR/LF translation, so bytes pass both ways
    // unchanged.
    cfmakeraw(&settings);
    if (tcsetattr(m_fd, TCSANOW, &settings) != 0) {
        throwErrno("tcsetattr");
    }
    setRate(baudRate);
    // Drops whatever was queued in either direction before the line was set up.
    tcflush(m_fd, TCIOFLUSH);
}

HostSide::~HostSide() {
    close();
}

void HostSide::setRate(int baudRate) {
    if (!setLineRate(m_fd, baudRate)) {
        throwErrno("set rate");
    }
}

void HostSide::write(std::string_view bytes) {
    // A short write counts as a failure, just as -1 does.
    if (::write(m_fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
        throwErrno("write");
    }
}

std::string HostSide::readCount(std::size_t count, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::string bytes;
    // Each pass waits only for what is left of the single deadline. A time-out, a poll error, end
    // of file or a read error returns what has come so far, which may be fewer than count bytes.
    // One read can also bring more than count.
    while (bytes.size() < count) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd wait{m_fd, POLLIN, 0};
        if (left.count() <= 0 || poll(&wait, 1, static_cast<int>(left.count())) <= 0) {
            break;
        }
        char buffer[65536];
        const ssize_t n = read(m_fd, buffer, sizeof buffer);
        if (n <= 0) {
            break;
        }
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    return bytes;
}

std::string HostSide::readUntilQuiet(std::chrono::milliseconds quiet) {
    std::string bytes;
    for (;;) {
        pollfd wait{m_fd, POLLIN, 0};
        // The quiet period restarts after every chunk, so this can run on for as long as bytes
        // keep coming.
        if (poll(&wait, 1, static_cast<int>(quiet.count())) <= 0) {
            return bytes;
        }
        char buffer[4096];
        const ssize_t n = read(m_fd, buffer, sizeof buffer);
        if (n <= 0) {
            return bytes;
        }
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
}

void HostSide::close() {
    if (m_fd >= 0) {
        // On a pseudo-terminal the exclusive flag outlives the close and would keep
        // everyone but root out of the next open.
        ioctl(m_fd, TIOCNXCL);
        ::close(m_fd);
        // Setting -1 makes a second close, such as the destructor's after an explicit close, do
        // nothing.
        m_fd = -1;
    }
}
