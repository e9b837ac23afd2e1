// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <string>

// A serial driver may still be closing a port in the background when the program
// opens it again right after its own close (Bluetooth and USB serial drivers most of
// all), and refuses that open with ERROR_ACCESS_DENIED for a moment, as it refuses a
// port another program holds. A refusal within about a second of this program's own
// close of the same port is tried again for a short while; any other stands at once.
class OwnCloses {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kRecent{1000};
    static constexpr std::chrono::milliseconds kRetryFor{1000};
    static constexpr std::chrono::milliseconds kRetryEvery{50};

    void closed(const std::string& path, Clock::time_point at);
    // Until when an open of `path` refused at `now` is tried again; nothing when this
    // program did not close that port within kRecent before. Device names are the
    // same port whatever their case.
    std::optional<Clock::time_point> retryUntil(const std::string& path,
                                                Clock::time_point now) const;

private:
    mutable std::mutex m_mutex;
    std::map<std::string, Clock::time_point> m_closedAt; // by upper-case path
};

// This program's record, shared by all its ports.
OwnCloses& ownCloses();
