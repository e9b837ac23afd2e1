// SPDX-License-Identifier: GPL-3.0-or-later
// How an open of an rfcomm port waits for the kernel to let go of the old link: as
// long as the kernel reports the link closing, no longer, and only until its
// deadline; then whether the new open was hung up with the old session, watched only
// while its link waits for a session. A link the kernel can't report on, or any
// other tty, is not waited for.
#include "RfcommRelease.h"

#include "PtyPair.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

using namespace std::chrono_literals;
using RfcommRelease::Clock;

constexpr unsigned kConnected = 1, kBound = 2, kConnecting = 5, kJoining = 7, kDisconnecting = 8,
                   kClosed = 9;

using States = std::vector<std::optional<unsigned>>; // the last one repeats

// Each call gives the next state; counts the calls.
struct StateSequence {
    explicit StateSequence(States s) : states(std::move(s)) {}
    std::optional<unsigned> operator()() { return states[std::min(calls++, states.size() - 1)]; }
    States states;
    std::size_t calls = 0;
};

struct ReleaseCase {
    const char* what;
    States states;
    bool released;
    std::size_t queriesAtLeast;
    std::size_t queriesAtMost;
};

TEST(RfcommRelease, WaitsWhileTheKernelTakesTheOldLinkDownAndOnlyUntilTheDeadline) {
    const ReleaseCase cases[] = {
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
    for (const ReleaseCase& c : cases) {
        SCOPED_TRACE(c.what);
        StateSequence state(c.states);
        const auto deadline = Clock::now() + 100ms;
        EXPECT_EQ(RfcommRelease::awaitRelease(std::ref(state), deadline), c.released);
        EXPECT_GE(state.calls, c.queriesAtLeast);
        EXPECT_LE(state.calls, c.queriesAtMost);
        if (!c.released) {
            EXPECT_GE(Clock::now(), deadline) << "gave up before its time";
        }
    }
}

struct WatchCase {
    const char* what;
    States states;
    int hangUpAtWait; // the wait that sees the hang-up; -1: none
    bool hungUp;
};

TEST(RfcommRelease, ANewOpenCountsAsHungUpWithTheOldSessionOnlyWhileItWaitsForASession) {
    const WatchCase cases[] = {
        {"the session closes under the new link", {kJoining, kJoining, kClosed}, -1, true},
        {"the tty hangs up first", {kJoining}, 1, true},
        {"the far end answers", {kJoining, kConnecting}, -1, false},
        {"up at once", {kConnected}, -1, false},
        {"a session of its own, still coming at the watch's end", {kJoining}, -1, false},
        {"the kernel can't be asked", {std::nullopt}, 0, false},
    };
    for (const WatchCase& c : cases) {
        SCOPED_TRACE(c.what);
        StateSequence state(c.states);
        int waits = 0;
        const auto hangUp = [&](std::chrono::milliseconds timeout) {
            EXPECT_EQ(timeout, RfcommRelease::kLookEvery);
            return waits++ == c.hangUpAtWait;
        };
        EXPECT_EQ(RfcommRelease::hungUpWhileJoining(std::ref(state), hangUp, Clock::now() + 30ms),
                  c.hungUp);
    }
}

TEST(RfcommRelease, ATtyOfAnotherDriverOpensWithoutWaiting) {
    const PtyPair pty;
    for (const std::string& path : {pty.slavePath(), std::string("/nonexistent/rfcomm0")}) {
        RfcommRelease::PortOpening opening(path);
        EXPECT_TRUE(opening.awaitOldLinkReleased());
        EXPECT_FALSE(opening.hungUpWithOldSession(-1));
    }
}

} // namespace
