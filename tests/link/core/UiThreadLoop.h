// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ComPort.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// The user-interface thread of a test: tasks posted from any thread run on the thread
// that calls run*(), one after the other, exactly as the application's event loop
// runs them. An exception that leaves a task is kept in errors(), as the
// application's error box would show it.
class UiThreadLoop {
public:
    UiThreadLoop();

    // Posts without blocking; usable after the loop is gone (the task is dropped).
    TComPort::Poster poster() const;

    // Runs tasks until `done` holds (checked before each task and after each wait)
    // or `timeout` passes. Returns whether `done` holds.
    bool runUntil(const std::function<bool()>& done,
                  std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // Runs tasks for `duration` whatever happens.
    void runFor(std::chrono::milliseconds duration);

    bool onUiThread() const { return std::this_thread::get_id() == m_uiThread; }
    const std::vector<std::string>& errors() const { return m_errors; }

private:
    struct Queue {
        std::mutex mutex;
        std::condition_variable posted;
        std::deque<TComPort::Task> tasks;
    };
    void runTask(TComPort::Task& task);

    std::shared_ptr<Queue> m_queue;
    std::thread::id m_uiThread;
    std::vector<std::string> m_errors;
};
