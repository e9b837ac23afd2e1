// SPDX-License-Identifier: GPL-3.0-or-later
#include "ModuleTerminal.h"

#include "LineRate.h"
#include "PollRestarting.h"
#include "SystemError.h"

#include <algorithm>
#include <cerrno>
#include <tuple>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Opens the pair with close-on-exec from the start, so a child started meanwhile by
// another thread can't inherit the slave and make the port look open forever.
// The slave is set raw at the module's rate and closed again.
std::pair<int, std::string> openPseudoTerminal(int baudRate) {
    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0) {
        throwErrno("posix_openpt");
    }
    char name[128];
    bool ready =
        grantpt(master) == 0 && unlockpt(master) == 0 && ptsname_r(master, name, sizeof name) == 0;
    const int slave = ready ? open(name, O_RDWR | O_NOCTTY | O_CLOEXEC) : -1;
    termios settings{};
    ready = slave >= 0 && tcgetattr(slave, &settings) == 0;
    if (ready) {
        cfmakeraw(&settings);
        ready = tcsetattr(slave, TCSANOW, &settings) == 0 && setLineRate(slave, baudRate) &&
                fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK) == 0;
    }
    const int error = errno;
    if (slave >= 0) {
        ::close(slave);
    }
    if (!ready) {
        ::close(master);
        errno = error;
        throwErrno("Cannot set up a pseudo-terminal");
    }
    return {master, name};
}

} // namespace

ModuleTerminal::ModuleTerminal(int baudRate) {
    std::tie(m_master, m_device) = openPseudoTerminal(baudRate);
    // Without inotify the reader looks at a closed port more often instead.
    m_inotify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_inotify >= 0 && inotify_add_watch(m_inotify, m_device.c_str(), IN_OPEN | IN_CLOSE) < 0) {
        ::close(m_inotify);
        m_inotify = -1;
    }
}

void ModuleTerminal::discardOpenNotices() {
    char events[4096];
    while (read(m_inotify, events, sizeof events) > 0) {
    }
}

bool ModuleTerminal::hostHasOpen() const {
    if (m_master < 0) {
        return false;
    }
    // The master reports a hang-up exactly while no one holds the slave open.
    pollfd state{m_master, 0, 0};
    return pollRestarting(&state, 1, 0) >= 0 && (state.revents & POLLHUP) == 0;
}

int ModuleTerminal::hostRate() const {
    return m_master < 0 ? 0 : std::max(0, lineRate(m_master));
}

std::string ModuleTerminal::readWaiting() {
    std::string chunk;
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(m_master, buffer, sizeof buffer);
        if (n > 0) {
            chunk.append(buffer, static_cast<std::size_t>(n));
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            // EAGAIN: all read. EIO: the host has closed the slave.
            return chunk;
        }
    }
}

void ModuleTerminal::close() {
    if (m_master >= 0) {
        ::close(m_master);
        m_master = -1;
    }
    if (m_inotify >= 0) {
        ::close(m_inotify);
        m_inotify = -1;
    }
}
