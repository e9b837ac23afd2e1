// SPDX-License-Identifier: GPL-3.0-or-later
#include "LineWriter.h"

#include "LineRate.h"

#include "Deadline.h"
#include "ModuleProtocol.h"
#include "ModuleTerminal.h"
#include "PollRestarting.h"
#include "Wakeup.h"

#include <cerrno>
#include <climits>

#include <poll.h>
#include <unistd.h>

bool LineWriter::ratesAgree() const {
    // The module's rate is loaded on each call, so a rate change made by another thread shows at
    // the next check.
    return ratesFrame(m_terminal.hostRate(), m_moduleRate.load());
}

std::string LineWriter::onLine(std::string_view bytes) const {
    if (ratesAgree()) {
        return std::string(bytes);
    }
    // The result keeps the byte count, so a caller can write it where the plain bytes would have
    // gone.
    return ModuleProtocol::misframed(bytes);
}

std::size_t LineWriter::write(std::string_view line, const Wakeup* cancel,
                              std::optional<Clock::time_point> deadline) {
    // The lock stays held through every poll wait below, so closeTerminal() can't close the master
    // in the middle of a write, and hold() can't slip bytes in between its pieces.
    std::lock_guard lock(m_writing);
    // Written now, the bytes would wait in the terminal and reach the host's next open;
    // on a real line no one would receive them.
    if (!m_terminal.hostHasOpen()) {
        return 0;
    }
    std::size_t done = 0;
    while (done < line.size()) {
        // The master is non-blocking, so a full host input returns EAGAIN here and the loop waits
        // in poll instead.
        const ssize_t n = ::write(m_terminal.master(), line.data() + done, line.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && errno != EAGAIN) {
            break; // the host has closed meanwhile: the rest is lost
        }
        // Reached on EAGAIN or a zero-byte write: the deadline is checked before each wait, so a
        // passed deadline ends the write without polling again.
        if (deadline && Clock::now() >= *deadline) {
            break;
        }
        pollfd fds[3] = {{m_terminal.master(), POLLOUT, 0},
                         {m_stop.fd(), POLLIN, 0},
                         {cancel ? cancel->fd() : -1, POLLIN, 0}};
        // A null cancel gives fd -1, which poll ignores. Any event on stop or cancel, a hang-up or
        // error on the master, or a failed poll ends the write, and it returns what was written so
        // far.
        if (pollRestarting(fds, 3, deadline ? millisecondsUntil(*deadline, INT_MAX) : -1) < 0 ||
            fds[1].revents != 0 || fds[2].revents != 0 ||
            (fds[0].revents & (POLLHUP | POLLERR)) != 0) {
            break;
        }
    }
    return done;
}

std::size_t LineWriter::hold(std::string_view bytes) {
    std::lock_guard lock(m_writing);
    const ssize_t n = ::write(m_terminal.master(), bytes.data(), bytes.size());
    // A single write with no retry or waiting: a partial write counts what was taken, and an error
    // or full buffer counts 0.
    return n > 0 ? static_cast<std::size_t>(n) : 0;
}

void LineWriter::closeTerminal() {
    std::lock_guard lock(m_writing);
    m_terminal.close();
}
