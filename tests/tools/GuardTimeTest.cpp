// SPDX-License-Identifier: GPL-3.0-or-later
#include "GuardTime.h"

#include <gtest/gtest.h>

#include <optional>

using namespace std::chrono_literals;
using Clock = GuardTime::Clock;

namespace {

// One base instant shared by every case, so each case's times are offsets from it and only their
// differences matter.
const Clock::time_point kStart = Clock::now();

TEST(GuardTime, LosesACommandThatStartsWithinItAfterTheLastReply) {
    const struct {
        const char* what;
        std::chrono::milliseconds length;
        std::optional<std::chrono::milliseconds> replyEnded; // nothing: no reply yet
        std::chrono::milliseconds firstByte;
        // Worked from the rows: an 800 ms guard after a reply that ended at 100 ms covers 100 to
        // 899 ms, so 900 ms is already free. A first byte at 90 ms, before the reply ended, is
        // lost as well. A zero length loses nothing.
        bool lost;
    } cases[] = {
        {"no reply yet", 800ms, std::nullopt, 0ms, false},
        {"right after the reply", 800ms, 100ms, 100ms, true},
        {"just before the guard time is over", 800ms, 100ms, 899ms, true},
        {"once it is over", 800ms, 100ms, 900ms, false},
        {"begun while the reply went out", 800ms, 100ms, 90ms, true},
        {"no guard time", 0ms, 100ms, 100ms, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new guard for each case keeps one case's reply from shaping the next.
        GuardTime guard(c.length);
        if (c.replyEnded)
            guard.replyEnded(kStart + *c.replyEnded);
        EXPECT_EQ(guard.loses(kStart + c.firstByte), c.lost);
    }
}

} // namespace
