// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Wakeup.h"

#include <functional>
#include <mutex>
#include <thread>

// One job of sending at a time on a thread of its own (the module's stream, its
// pieces). The job is handed a stop signal and must return soon once it is set.
class BackgroundSender {
public:
    using Job = std::function<void(const Wakeup& stop)>;

    BackgroundSender() = default;
    ~BackgroundSender() { finish(true); }
    BackgroundSender(const BackgroundSender&) = delete;
    BackgroundSender& operator=(const BackgroundSender&) = delete;

    // Runs `job` on a new thread; call finish() first when a job may still be running.
    void start(Job job);
    // Waits for the job running, if any; with `cancel` it is told to stop first.
    void finish(bool cancel);

private:
    std::mutex m_control;
    Wakeup m_stop;
    std::thread m_thread;
};
