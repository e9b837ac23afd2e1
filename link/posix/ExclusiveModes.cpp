// SPDX-License-Identifier: GPL-3.0-or-later
#include "ExclusiveModes.h"

#include <array>
#include <atomic>
#include <cstdlib>

#include <sys/ioctl.h>

namespace {

// Slots a signal handler can read: no lock, no allocation. Each holds a descriptor
// plus one, so that zero, the value before any start-up code runs, means free. A
// program holds one port at a time; a descriptor that finds no free slot still ends
// its mode when it is closed.
std::array<std::atomic<int>, 16> kept{};
static_assert(std::atomic<int>::is_always_lock_free);

void endAllAtExit() {
    ExclusiveModes::endAll();
}

} // namespace

void ExclusiveModes::keep(int fd) noexcept {
    // exit() from anywhere (Qt ends the program so when the X connection breaks) runs
    // no destructor of the objects that hold the port.
    [[maybe_unused]] static const int atExit = std::atexit(endAllAtExit);
    for (std::atomic<int>& slot : kept) {
        int expected = 0;
        if (slot.compare_exchange_strong(expected, fd + 1))
            return;
    }
}

void ExclusiveModes::forget(int fd) noexcept {
    for (std::atomic<int>& slot : kept) {
        int expected = fd + 1;
        if (slot.compare_exchange_strong(expected, 0))
            return;
    }
}

void ExclusiveModes::endAll() noexcept {
    for (std::atomic<int>& slot : kept) {
        if (const int fdPlusOne = slot.load(); fdPlusOne != 0)
            ::ioctl(fdPlusOne - 1, TIOCNXCL);
    }
}
