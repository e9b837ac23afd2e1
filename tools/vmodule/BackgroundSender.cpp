// SPDX-License-Identifier: GPL-3.0-or-later
#include "BackgroundSender.h"

#include <utility>

void BackgroundSender::start(Job job) {
    std::lock_guard lock(m_control);
    // Assigning to a joinable std::thread ends the program, so any earlier job must be finished
    // first; the job is moved into the new thread.
    m_thread = std::thread([this, job = std::move(job)] { job(m_stop); });
}

void BackgroundSender::finish(bool cancel) {
    std::lock_guard lock(m_control);
    if (m_thread.joinable()) {
        if (cancel) {
            m_stop.signal();
        }
        m_thread.join();
        // The stop signal is cleared only after the join, so the next job starts unstopped.
        m_stop.reset();
    }
}
