// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "StressReport.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

// Watches the one call of a stress run that is under way (a Connect, a Disconnect, a
// wait for the error box). When it has not returned within a generous limit it is
// taken as hung: the guard prints what hung and the figures so far and ends the
// process with a failure, since a hung user-interface thread can't report anything
// itself. The limit bounds a hang; it is never a measure of speed.
class HangGuard {
public:
    HangGuard(const StressReport& report, std::chrono::seconds limit);
    ~HangGuard();
    HangGuard(const HangGuard&) = delete;
    HangGuard& operator=(const HangGuard&) = delete;

    // Watches `what` while the returned object lives.
    class Watch {
    public:
        ~Watch();
        Watch(const Watch&) = delete;
        Watch& operator=(const Watch&) = delete;

    private:
        friend class HangGuard;
        explicit Watch(HangGuard& guard) : m_guard(guard) {}
        HangGuard& m_guard;
    };
    [[nodiscard]] Watch watch(std::string what);

    // Runs `call` under watch and returns how long it took, in seconds.
    template <class Call> double timed(std::string what, Call&& call) {
        const auto start = std::chrono::steady_clock::now();
        {
            const Watch watching = watch(std::move(what));
            call();
        }
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

private:
    void run();

    const StressReport& m_report;
    const std::chrono::seconds m_limit;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::string m_what; // empty: nothing under watch
    std::chrono::steady_clock::time_point m_deadline;
    bool m_stopping = false;
    std::thread m_thread;
};
