// SPDX-License-Identifier: GPL-3.0-or-later
#include "ComWatch.h"

#include <condition_variable>
#include <mutex>
#include <optional>

// State shared by the port, the watch thread and the tasks in flight. One per
// connection: a task of an earlier connection holds the earlier (closed) one.
struct ComWatch::Handover {
    std::mutex mutex;
    std::condition_variable changed;
    bool closing = false;
    bool taskDone = false;
    std::size_t unreadLeft = 0;

    bool isClosing() {
        std::lock_guard lock(mutex);
        return closing;
    }
    void finishTask(std::size_t left) {
        {
            std::lock_guard lock(mutex);
            taskDone = true;
            unreadLeft = left;
        }
        changed.notify_all();
    }
};

namespace {
// While the handlers leave bytes unread, the device stays readable and poll would
// report it again at once; instead look for more bytes at this pace.
constexpr std::chrono::milliseconds unreadRecheck{20};

using Kind = DeviceEvent::Kind;
} // namespace

ComWatch::ComWatch(SerialDevice& device, Poster poster, EventHandler handler)
    : m_device(device), m_handover(std::make_shared<Handover>()),
      m_thread(&ComWatch::run, m_handover, &device, std::move(poster), std::move(handler)) {}

ComWatch::~ComWatch() {
    stop();
}

void ComWatch::requestStop() {
    {
        std::lock_guard lock(m_handover->mutex);
        m_handover->closing = true;
    }
    m_handover->changed.notify_all();
    m_device.wake();
}

void ComWatch::stop() {
    if (!m_thread.joinable())
        return;
    requestStop();
    // A handler on the watch thread itself closed the port: the thread sees
    // `closing` as soon as the handler returns and ends without touching the device.
    if (m_thread.get_id() == std::this_thread::get_id())
        m_thread.detach();
    else
        m_thread.join();
}

void ComWatch::run(std::shared_ptr<Handover> handover, SerialDevice* device, const Poster& poster,
                   const EventHandler& handler) {
    std::size_t unreadLeft = 0;
    while (!handover->isClosing()) {
        std::optional<std::chrono::milliseconds> timeout;
        if (unreadLeft > 0)
            timeout = unreadRecheck;
        DeviceEvent event = device->waitForEvent(unreadLeft == 0, timeout);
        if (event.kind == Kind::Woken || handover->isClosing())
            return;
        if (event.kind == Kind::TimedOut) {
            int count = 0;
            const DeviceStatus status = device->bytesWaiting(count);
            if (status.ok && static_cast<std::size_t>(count) == unreadLeft)
                continue;
            // Fewer: the handlers read some, so hand over again when more is there.
            // More: new bytes. A failed query: the task meets the same failure.
            const bool grew = !status.ok || static_cast<std::size_t>(count) > unreadLeft;
            unreadLeft = 0;
            if (!grew)
                continue;
            event.kind = Kind::Received;
        }

        {
            std::lock_guard lock(handover->mutex);
            handover->taskDone = false;
        }
        Task task = [handover, handler, event] {
            if (handover->isClosing())
                return;
            std::size_t left = 0;
            struct Finish {
                Handover& handover;
                std::size_t& left;
                ~Finish() { handover.finishTask(left); }
            } finish{*handover, left};
            left = handler(event);
        };
        poster(std::move(task));

        std::unique_lock lock(handover->mutex);
        handover->changed.wait(lock, [&] { return handover->closing || handover->taskDone; });
        if (handover->closing)
            return;
        unreadLeft = handover->unreadLeft;
    }
}
