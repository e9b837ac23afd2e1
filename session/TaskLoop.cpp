// SPDX-License-Identifier: GPL-3.0-or-later
#include "TaskLoop.h"

TaskLoop::TaskLoop() : m_queue(std::make_shared<Queue>()) {}

TComPort::Poster TaskLoop::poster() const {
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

TaskLoop::Outcome TaskLoop::runUntil(const std::function<bool()>& done,
                                     Clock::time_point deadline) {
    for (;;) {
        if (done())
            return Outcome::Done;
        TComPort::Task task;
        {
            std::unique_lock lock(m_queue->mutex);
            waitForTask(lock, deadline);
            if (m_queue->stopped)
                return Outcome::Stopped;
            if (m_queue->tasks.empty())
                return done() ? Outcome::Done : Outcome::TimedOut;
            task = std::move(m_queue->tasks.front());
            m_queue->tasks.pop_front();
        }
        task();
    }
}

void TaskLoop::waitForTask(std::unique_lock<std::mutex>& lock, Clock::time_point deadline) {
    // A condition variable whose own clock is another one (the system clock, where the
    // threads library has no wait by the steady clock) moves a deadline over to it by
    // adding its distance from now, which overflows at the ends of the range: a
    // deadline of Clock::time_point::min() ("at once") became a wait without end. So
    // the wait is asked for as a distance, and never a longer one than kLongestWait.
    constexpr std::chrono::hours kLongestWait{24};
    for (;;) {
        if (m_queue->stopped || !m_queue->tasks.empty())
            return;
        const Clock::time_point now = Clock::now();
        if (now >= deadline)
            return;
        const Clock::duration left =
            deadline - now > kLongestWait ? Clock::duration(kLongestWait) : deadline - now;
        m_queue->posted.wait_for(lock, left);
    }
}

void TaskLoop::stop() {
    {
        std::lock_guard lock(m_queue->mutex);
        m_queue->stopped = true;
    }
    m_queue->posted.notify_all();
}

bool TaskLoop::stopped() const {
    std::lock_guard lock(m_queue->mutex);
    return m_queue->stopped;
}
