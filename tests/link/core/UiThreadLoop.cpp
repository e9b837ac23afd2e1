// SPDX-License-Identifier: GPL-3.0-or-later
#include "UiThreadLoop.h"

#include <exception>

// The constructing thread becomes the UI thread for onUiThread(); the queue sits behind a shared
// pointer so posters can outlive the loop.
UiThreadLoop::UiThreadLoop()
    : m_queue(std::make_shared<Queue>()), m_uiThread(std::this_thread::get_id()) {}

TComPort::Poster UiThreadLoop::poster() const {
    // Only a weak reference is captured: once the loop is destroyed, lock() fails and the task is
    // dropped instead of touching a freed queue.
    std::weak_ptr<Queue> weak = m_queue;
    return [weak](TComPort::Task task) {
        const std::shared_ptr<Queue> queue = weak.lock();
        if (!queue)
            return;
        {
            std::lock_guard lock(queue->mutex);
            queue->tasks.push_back(std::move(task));
        }
        queue->posted.notify_all();
    };
}

bool UiThreadLoop::runUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // Each pass checks done, waits at most 5 ms for one task, and runs it. The deadline is checked
    // only after a wait that found no task; with a 10 ms timeout and nothing posted, it waits
    // about 5 ms twice, then returns done() once more.
    for (;;) {
        if (done())
            return true;
        TComPort::Task task;
        {
            std::unique_lock lock(m_queue->mutex);
            // Wake now and then: `done` may watch something that posts nothing.
            const auto wakeAt =
                std::min(deadline, std::chrono::steady_clock::now() + std::chrono::milliseconds(5));
            m_queue->posted.wait_until(lock, wakeAt, [&] { return !m_queue->tasks.empty(); });
            if (!m_queue->tasks.empty()) {
                task = std::move(m_queue->tasks.front());
                m_queue->tasks.pop_front();
            }
        }
        // The task runs after the lock is released, so a task that posts another does not block on
        // the queue mutex.
        if (task)
            runTask(task);
        else if (std::chrono::steady_clock::now() >= deadline)
            return done();
    }
}

void UiThreadLoop::runFor(std::chrono::milliseconds duration) {
    runUntil([] { return false; }, duration);
}

// Only std::exception is caught and recorded; anything else leaves runUntil.
void UiThreadLoop::runTask(TComPort::Task& task) {
    try {
        task();
    } catch (const std::exception& error) {
        m_errors.emplace_back(error.what());
    }
}
