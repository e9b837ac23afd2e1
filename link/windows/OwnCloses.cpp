// SPDX-License-Identifier: GPL-3.0-or-later
#include "OwnCloses.h"

namespace {

// Only ASCII letters are raised, so "com3" and "COM3" share one entry; other bytes stay as they
// are.
std::string portKey(const std::string& path) {
    std::string key = path;
    for (char& c : key)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return key;
}

} // namespace

void OwnCloses::closed(const std::string& path, Clock::time_point at) {
    const std::lock_guard lock(m_mutex);
    // A later close of the same port replaces the earlier time; entries are never removed.
    m_closedAt[portKey(path)] = at;
}

std::optional<OwnCloses::Clock::time_point> OwnCloses::retryUntil(const std::string& path,
                                                                  Clock::time_point now) const {
    const std::lock_guard lock(m_mutex);
    const auto found = m_closedAt.find(portKey(path));
    // A close exactly kRecent ago still counts: closed at 0 ms and refused at 1000 ms, retries go
    // on until 2000 ms.
    if (found == m_closedAt.end() || now - found->second > kRecent)
        return std::nullopt;
    return now + kRetryFor;
}

OwnCloses& ownCloses() {
    static OwnCloses record;
    return record;
}
