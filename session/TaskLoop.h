// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ComPort.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

// The user-interface thread of a front end without Qt: tasks posted from any thread
// (the port's watch thread hands every event over this way) run one after the
// other on the thread that calls runUntil(), in the order they were posted.
class TaskLoop {
public:
    using Clock = std::chrono::steady_clock;
    enum class Outcome { Done, TimedOut, Stopped };

    TaskLoop();

    // Posts without blocking; a task posted after the loop is gone is dropped.
    TComPort::Poster poster() const;

    // Runs tasks until `done` holds (checked before each task and after each
    // wait), `deadline` passes or stop() was called. An exception that leaves a
    // task leaves runUntil too: there is no error box to show it.
    Outcome runUntil(const std::function<bool()>& done, Clock::time_point deadline);

    // From any thread: every runUntil from now on returns Stopped (without
    // running further tasks).
    void stop();
    bool stopped() const;

private:
    // Returns with `lock` held once a task is queued, stop() was called or `deadline`
    // passed, whichever comes first.
    void waitForTask(std::unique_lock<std::mutex>& lock, Clock::time_point deadline);

    struct Queue {
        mutable std::mutex mutex;
        std::condition_variable posted;
        std::deque<TComPort::Task> tasks;
        bool stopped = false;
    };
    std::shared_ptr<Queue> m_queue;
};
