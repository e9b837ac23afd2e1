// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cerrno>

#include <poll.h>

// poll(), started again when a signal interrupts it (the same time-out each time).
inline int pollRestarting(pollfd* fds, nfds_t count, int timeoutMs) {
    int result;
    do {
        result = ::poll(fds, count, timeoutMs);
    } while (result < 0 && errno == EINTR);
    return result;
}
