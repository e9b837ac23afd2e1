// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "SerialDevice.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <thread>

// The watch thread of one open connection.
//
// It waits for the device's events and hands each one to the user-interface thread
// through the poster, then waits until that task has run or the connection is
// closing. A task that runs after stop() does nothing, so nothing of a closed
// connection reaches its handlers, and stop() never waits on the user-interface
// thread: the watch thread only ever waits for "task done or closing".
class ComWatch {
public:
    using Task = std::function<void()>;
    using Poster = std::function<void(Task)>;
    // Runs on the user-interface thread for each event of a current connection.
    // Returns how many waiting bytes the handlers were told of but left unread.
    using EventHandler = std::function<std::size_t(const DeviceEvent&)>;

    // Starts the thread.
    ComWatch(SerialDevice& device, Poster poster, EventHandler handler);
    ~ComWatch(); // stops
    ComWatch(const ComWatch&) = delete;
    ComWatch& operator=(const ComWatch&) = delete;

    // Ends the connection's hand-over: from now on no task starts its work, and the
    // thread leaves as soon as it can. Does not wait.
    void requestStop();
    // requestStop(), then waits for the thread to end. Safe from inside a handler,
    // also one that runs on the watch thread itself.
    void stop();

private:
    struct Handover;
    // The thread's own copies of the poster and the handler live until it returns.
    static void run(std::shared_ptr<Handover> handover, SerialDevice* device, const Poster& poster,
                    const EventHandler& handler);

    SerialDevice& m_device;
    std::shared_ptr<Handover> m_handover;
    std::thread m_thread;
};
