// SPDX-License-Identifier: GPL-3.0-or-later
// How an open waits for the kernel to let go of an rfcomm port's old link: as long as
// the kernel reports the link closing, no longer, and only until its deadline; a link
// the kernel can't report on, or any other tty, is not waited for.
#include "RfcommRelease.h"
#include "PtyPair.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

using namespace std::chrono_literals;
using RfcommRelease::Clock;

constexpr unsigned kConnected = 1, kBound = 2, kDisconnecting = 8, kClosed = 9;

struct Case {
    const char* what;
    std::vector<std::optional<unsigned>> states; // the last one repeats
    bool released;
    std::size_t queriesAtLeast;
    std::size_t queriesAtMost;
};

TEST(RfcommRelease, WaitsWhileTheKernelTakesTheOldLinkDownAndOnlyUntilTheDeadline) {
    const Case cases[] = {
        {"bound, never connected", {kBound}, true, 1, 1},
        {"the last link already gone", {kClosed}, true, 1, 1},
        {"held by another program", {kConnected}, true, 1, 1},
        {"the far end answers the disconnect",
         {kDisconnecting, kDisconnecting, kClosed},
         true,
         3,
         3},
        {"the kernel can't be asked", {std::nullopt}, true, 1, 1},
        {"the far end never answers", {kDisconnecting}, false, 2, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::size_t queries = 0;
        const auto state = [&]() -> std::optional<unsigned> {
            const std::size_t at = std::min(queries++, c.states.size() - 1);
            return c.states[at];
        };
        const auto deadline = Clock::now() + 100ms;
        EXPECT_EQ(RfcommRelease::awaitRelease(state, deadline), c.released);
        EXPECT_GE(queries, c.queriesAtLeast);
        EXPECT_LE(queries, c.queriesAtMost);
        if (!c.released) {
            EXPECT_GE(Clock::now(), deadline) << "gave up before its time";
        }
    }
}

TEST(RfcommRelease, ATtyOfAnotherDriverOpensWithoutWaiting) {
    const PtyPair pty;
    EXPECT_TRUE(RfcommRelease::awaitOldLinkReleased(pty.slavePath()));
    EXPECT_TRUE(RfcommRelease::awaitOldLinkReleased("/nonexistent/rfcomm0"));
}

} // namespace
