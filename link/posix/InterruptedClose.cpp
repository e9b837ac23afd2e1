// SPDX-License-Identifier: GPL-3.0-or-later
#include "InterruptedClose.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

namespace {

void interruptOnly(int) {}

void takeSigurgIfUnused() {
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction current {};
        if (::sigaction(SIGURG, nullptr, &current) != 0)
            return;
        if (!(current.sa_flags & SA_SIGINFO) && current.sa_handler != SIG_DFL &&
            current.sa_handler != SIG_IGN)
            return;
        struct sigaction action {};
        action.sa_handler = interruptOnly;
        action.sa_flags = SA_RESTART;
        ::sigemptyset(&action.sa_mask);
        ::sigaction(SIGURG, &action, nullptr);
    });
}

} // namespace

void closeInterruptingWaits(int fd) {
    takeSigurgIfUnused();
    // Nothing else of the close gives way to the signal, so it may come at once; it
    // comes again in case one came before the wait began.
    constexpr std::chrono::milliseconds kInterval{10};
    const pthread_t closing = ::pthread_self();
    std::mutex mutex;
    std::condition_variable changed;
    bool closed = false;
    std::thread watchdog([&] {
        std::unique_lock lock(mutex);
        while (!changed.wait_for(lock, kInterval, [&] { return closed; }))
            ::pthread_kill(closing, SIGURG);
    });
    ::close(fd);
    {
        const std::lock_guard lock(mutex);
        closed = true;
    }
    changed.notify_all();
    watchdog.join();
}
