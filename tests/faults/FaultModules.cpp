// SPDX-License-Identifier: GPL-3.0-or-later
#include "FaultModules.h"

#include "LinkNames.h"

// recordOnly gives a module that answers nothing; with `registered` it also gets a fresh link name
// made from "fault".
VirtualModule::Options quietModule(bool registered) {
    VirtualModule::Options options = VirtualModule::Options::recordOnly();
    if (registered)
        options.linkName = uniqueLinkName("fault");
    return options;
}

// The state is shared so that the callback from onEvent keeps it alive after the hold itself is
// gone.
ReadingHold::ReadingHold(std::chrono::milliseconds limit)
    : m_state(std::make_shared<State>()), m_limit(limit) {}

std::function<void(const VirtualModule::Event&)> ReadingHold::onEvent() const {
    // The module reads only after it has reported the host's open.
    return [state = m_state, limit = m_limit](const VirtualModule::Event& event) {
        // Every other event passes at once.
        if (event.kind != VirtualModule::Event::Kind::HostOpened)
            return;
        std::unique_lock lock(state->mutex);
        // Waits until release() or until the limit passes; the predicate also covers a release
        // that came before the wait began.
        state->released.wait_for(lock, limit, [&] { return state->isReleased; });
    };
}

void ReadingHold::release() {
    {
        // Setting the flag under the lock keeps a waiter from missing it between its check and its
        // sleep.
        std::lock_guard lock(m_state->mutex);
        m_state->isReleased = true;
    }
    // Wakes every callback held at the time.
    m_state->released.notify_all();
}
