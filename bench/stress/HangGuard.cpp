// SPDX-License-Identifier: GPL-3.0-or-later
#include "HangGuard.h"

#include <cstdio>
#include <cstdlib>

HangGuard::HangGuard(const StressReport& report, std::chrono::seconds limit)
    : m_report(report), m_limit(limit), m_thread([this] { run(); }) {}

HangGuard::~HangGuard() {
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    // The thread sees m_stopping the next time it wakes and leaves its loop, and the destructor
    // waits for that.
    m_thread.join();
}

HangGuard::Watch HangGuard::watch(std::string what) {
    {
        const std::lock_guard lock(m_mutex);
        m_what = std::move(what);
        // Each watch starts a fresh limit from now. The notify wakes the thread to wait for the
        // new deadline.
        m_deadline = std::chrono::steady_clock::now() + m_limit;
    }
    m_changed.notify_all();
    return Watch(*this);
}

HangGuard::Watch::~Watch() {
    {
        const std::lock_guard lock(m_guard.m_mutex);
        m_guard.m_what.clear();
    }
    m_guard.m_changed.notify_all();
}

void HangGuard::run() {
    std::unique_lock lock(m_mutex);
    while (!m_stopping) {
        if (m_what.empty()) {
            m_changed.wait(lock);
            continue;
        }
        // A timeout alone is not enough: the watch may have ended, or a new one may have moved the
        // deadline, while the lock was free.
        if (m_changed.wait_until(lock, m_deadline) == std::cv_status::timeout && !m_what.empty() &&
            std::chrono::steady_clock::now() >= m_deadline) {
            std::printf("\nHANG: %s did not return within %lld s\n", m_what.c_str(),
                        static_cast<long long>(m_limit.count()));
            m_report.print(stdout);
            std::fflush(stdout);
            // _Exit skips destructors and exit handlers, which could wait on the hung thread.
            std::_Exit(3);
        }
    }
}
