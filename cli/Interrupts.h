// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

// Ctrl+C and the requests to end (POSIX: SIGINT, SIGTERM, SIGHUP; Windows: the
// console's Ctrl+C, Ctrl+Break and close events) call `onInterrupt` on a thread of
// its own, in ordinary code (not inside a signal handler), instead of ending the
// program, so it can close the port on its way out. The program's other threads
// must be started after this object.
class InterruptWatch {
public:
    explicit InterruptWatch(std::function<void()> onInterrupt);
    ~InterruptWatch();
    InterruptWatch(const InterruptWatch&) = delete;
    InterruptWatch& operator=(const InterruptWatch&) = delete;

private:
    struct Impl;
    Impl* m_impl;
};
