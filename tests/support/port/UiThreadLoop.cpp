// SPDX-License-Identifier: GPL-3.0-or-later
#include "UiThreadLoop.h"

#include <algorithm>
#include <exception>

UiThreadLoop::UiThreadLoop() : m_uiThread(std::this_thread::get_id()) {}

bool UiThreadLoop::runUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto deadline = TaskLoop::Clock::now() + timeout;
    for (;;) {
        // Wake now and then: `done` may watch something that posts nothing.
        const auto wakeAt =
            std::min(deadline, TaskLoop::Clock::now() + std::chrono::milliseconds(5));
        try {
            if (m_tasks.runUntil(done, wakeAt) == TaskLoop::Outcome::Done)
                return true;
        } catch (const std::exception& error) {
            m_errors.emplace_back(error.what());
            // A task's exception is kept and the loop carries on, so one failing task neither ends
            // runUntil nor skips later tasks.
            continue;
        }
        // Once the deadline has passed the answer is `done()` itself, so a condition that became
        // true during the last wait still counts.
        if (TaskLoop::Clock::now() >= deadline)
            return done();
    }
}

void UiThreadLoop::runFor(std::chrono::milliseconds duration) {
    // A condition that never holds keeps runUntil running tasks for the whole duration.
    runUntil([] { return false; }, duration);
}
