// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <string>

struct xcb_connection_t;

// Watches the X server for a top-level window being mapped, as a user sees a
// program's window appear.
class MapWatch {
public:
    explicit MapWatch(const std::string& display); // throws std::runtime_error
    ~MapWatch();
    MapWatch(const MapWatch&) = delete;
    MapWatch& operator=(const MapWatch&) = delete;

    // Forgets maps seen so far.
    void clear();
    // When the next top-level window is mapped (on the monotonic clock, ns), or -1
    // if none is by the deadline.
    long long nextMap(std::chrono::steady_clock::time_point deadline);

private:
    xcb_connection_t* m_connection = nullptr;
};
