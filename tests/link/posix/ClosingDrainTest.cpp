// SPDX-License-Identifier: GPL-3.0-or-later
// When the close may cut the kernel's drain sleep short: only once what was written
// has had the time to leave the chip, and only at rates where the sleep is longer
// than its floor.
#include "ClosingDrain.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = ClosingDrain::Clock;

struct Write {
    std::chrono::milliseconds at;
    std::size_t bytes;
};

struct Case {
    const char* what;
    std::vector<Write> writes;
    std::chrono::milliseconds closeAt;
    unsigned rate;
    bool cuts;
};

TEST(ClosingDrain, CutsTheSleepOnlyOnceTheWrittenBytesHaveLeftAndOnlyWhereItIsLong) {
    const Case cases[] = {
        {"nothing written at 1200", {}, 0ms, 1200, true},
        {"the probe still on the wire at 1200", {{0ms, 2}}, 20ms, 1200, false},
        // 2 bytes at 1200: 16.7 ms on the wire, a quarter more, then the margin.
        {"the probe long gone at 1200", {{0ms, 2}}, 75ms, 1200, true},
        {"back-to-back writes queue behind each other",
         {{0ms, 120}, {0ms, 120}},
         2'400ms,
         1200,
         false},
        {"back-to-back writes, all gone", {{0ms, 120}, {0ms, 120}}, 2'600ms, 1200, true},
        {"a later write starts its own time", {{0ms, 2}, {1'000ms, 240}}, 1'500ms, 2400, false},
        {"9600 gains too", {{0ms, 2}}, 100ms, 9600, true},
        {"at 115200 the sleep is at its floor", {}, 0ms, 115200, false},
        {"no rate set yet", {}, 0ms, 0, false},
    };
    const Clock::time_point start = Clock::now();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClosingDrain drain;
        drain.rateSet(c.rate);
        for (const Write& write : c.writes)
            drain.written(write.bytes, start + write.at);
        EXPECT_EQ(drain.sleepNeedless(start + c.closeAt), c.cuts);
    }
}

} // namespace
