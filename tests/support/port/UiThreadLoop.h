// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ComPort.h"
#include "TaskLoop.h"

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

// The user-interface thread of a test: tasks posted from any thread run on the thread
// that calls run*(), one after the other, exactly as the application's event loop
// runs them. An exception that leaves a task is kept in errors(), as the
// application's error box would show it, and the loop goes on.
class UiThreadLoop {
public:
    UiThreadLoop();

    // Posts without blocking; usable after the loop is gone (the task is dropped).
    TComPort::Poster poster() const { return m_tasks.poster(); }

    // Runs tasks until `done` holds (checked before each task and after each wait)
    // or `timeout` passes. Returns whether `done` holds.
    bool runUntil(const std::function<bool()>& done,
                  std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // Runs tasks for `duration` whatever happens.
    void runFor(std::chrono::milliseconds duration);

    bool onUiThread() const { return std::this_thread::get_id() == m_uiThread; }
    const std::vector<std::string>& errors() const { return m_errors; }

private:
    TaskLoop m_tasks;
    std::thread::id m_uiThread;
    std::vector<std::string> m_errors;
};
