// SPDX-License-Identifier: GPL-3.0-or-later
#include "Interrupts.h"

#include <atomic>
#include <csignal>
#include <thread>

#include <pthread.h>

// The signals are blocked in every thread (threads started later inherit the mask)
// and taken by one thread with sigwait, so what runs for them is ordinary code.
struct InterruptWatch::Impl {
    sigset_t signals{};
    sigset_t previous{};
    std::atomic<bool> ending{false};
    std::thread waiter;
};

namespace {
// Wakes the waiter when the watch ends; never delivered anywhere else.
constexpr int kWakeSignal = SIGUSR2;
} // namespace

InterruptWatch::InterruptWatch(std::function<void()> onInterrupt) : m_impl(new Impl) {
    sigemptyset(&m_impl->signals);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, kWakeSignal})
        sigaddset(&m_impl->signals, signal);
    pthread_sigmask(SIG_BLOCK, &m_impl->signals, &m_impl->previous);
    m_impl->waiter = std::thread([impl = m_impl, onInterrupt = std::move(onInterrupt)] {
        for (;;) {
            int signal = 0;
            if (sigwait(&impl->signals, &signal) != 0 || impl->ending)
                return;
            if (signal != kWakeSignal)
                onInterrupt();
        }
    });
}

InterruptWatch::~InterruptWatch() {
    m_impl->ending = true;
    pthread_kill(m_impl->waiter.native_handle(), kWakeSignal);
    m_impl->waiter.join();
    pthread_sigmask(SIG_SETMASK, &m_impl->previous, nullptr);
    delete m_impl;
}
