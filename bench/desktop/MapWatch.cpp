// SPDX-License-Identifier: GPL-3.0-or-later
#include "MapWatch.h"

#include "MonotonicClock.h"

#include <cstdlib>
#include <stdexcept>

#include <poll.h>
#include <xcb/xcb.h>

MapWatch::MapWatch(const std::string& display) {
    // xcb_connect hands back a connection object even when it fails, so the error is read from
    // that object, and it is still disconnected before the throw.
    m_connection = xcb_connect(display.c_str(), nullptr);
    if (xcb_connection_has_error(m_connection) != 0) {
        xcb_disconnect(m_connection);
        throw std::runtime_error("can't reach the X server at " + display);
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
    // Without a window manager a top-level window is mapped straight onto the root.
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    // Selecting substructure notifications on the root window makes the server send a MapNotify
    // for each child window mapped onto it. The flush sends this request now, before nextMap
    // starts polling.
    xcb_change_window_attributes(m_connection, screen->root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(m_connection);
}

MapWatch::~MapWatch() {
    xcb_disconnect(m_connection);
}

void MapWatch::clear() {
    // Drains only the events already queued, without waiting, so a later nextMap sees only maps
    // that come after this call.
    while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection))
        std::free(event);
}

long long MapWatch::nextMap(std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
            // The top bit of response_type marks an event sent by another client, so it is masked
            // off. Every other kind of event is freed and skipped.
            const bool mapped = (event->response_type & 0x7f) == XCB_MAP_NOTIFY;
            std::free(event);
            if (mapped)
                return monotonicNs();
        }
        // The time left is worked out again on each pass, in whole milliseconds. With under 1 ms
        // left it counts as 0, and the call gives up.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || xcb_connection_has_error(m_connection) != 0)
            return -1;
        // The result of poll is not checked: the loop reads the queue and the clock again whether
        // poll woke for input or timed out.
        pollfd ready{xcb_get_file_descriptor(m_connection), POLLIN, 0};
        ::poll(&ready, 1, static_cast<int>(left.count()));
    }
}
