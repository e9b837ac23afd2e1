// SPDX-License-Identifier: GPL-3.0-or-later
#include "Wakeup.h"

#include "PollRestarting.h"
#include "SystemError.h"

#include <cerrno>
#include <cstdint>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

Wakeup::Wakeup() : m_fd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    if (m_fd < 0) {
        throwErrno("eventfd");
    }
}

Wakeup::~Wakeup() {
    close(m_fd);
}

void Wakeup::signal() {
    const std::uint64_t one = 1;
    // Can only fail when the counter is about to overflow, and then it is readable anyway.
    [[maybe_unused]] const ssize_t n = write(m_fd, &one, sizeof one);
}

void Wakeup::reset() {
    std::uint64_t value = 0;
    [[maybe_unused]] const ssize_t n = read(m_fd, &value, sizeof value);
}

bool Wakeup::isSignalled() const {
    return sleepFor(0);
}

bool Wakeup::sleepFor(int milliseconds) const {
    pollfd wait{m_fd, POLLIN, 0};
    return pollRestarting(&wait, 1, milliseconds) > 0;
}
