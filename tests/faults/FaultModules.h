// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "StreamPattern.h"
#include "UnplugReport.h"
#include "VirtualModule.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

// Virtual modules as the fault tests use them.

// A module that answers nothing, so that the test alone decides what goes on the
// line; registered under a fresh port name when `registered`.
VirtualModule::Options quietModule(bool registered = false);

// Keeps a module from reading once the host has opened the port, so that what the
// host writes piles up on the line, until release(). Give onEvent() to the
// module's options; the module waits at most `limit` (a guard against hangs).
class ReadingHold {
public:
    explicit ReadingHold(std::chrono::milliseconds limit = std::chrono::seconds(30));
    std::function<void(const VirtualModule::Event&)> onEvent() const;
    void release();

private:
    struct State {
        std::mutex mutex;
        std::condition_variable released;
        bool isReleased = false;
    };
    std::shared_ptr<State> m_state;
    std::chrono::milliseconds m_limit;
};
