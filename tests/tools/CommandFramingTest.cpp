// SPDX-License-Identifier: GPL-3.0-or-later
#include "CommandFraming.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace std::chrono_literals;
using Clock = CommandFraming::Clock;

namespace {

// The quiet gap every case frames with: a command counts as finished once this long has passed
// after its last byte.
constexpr auto kGap = 40ms;
// Every chunk time and look-at time is an offset from this one instant, so no test depends on real
// time passing.
const Clock::time_point kStart = Clock::now();

struct Chunk {
    // Offset from kStart at which the chunk arrives.
    std::chrono::milliseconds at;
    std::string bytes;
    // False marks a chunk received at another rate; a single such chunk spoils the whole command.
    bool heardRight = true;
};

struct FramingCase {
    const char* what;
    std::vector<Chunk> chunks;
    // The moment finished() is asked, as an offset from kStart.
    std::chrono::milliseconds lookAt;
    std::optional<std::string> command; // nothing: no command complete yet
    bool understood = true;
};

// The cases bracket the gap. A lone chunk at 0 ms is still open at 39 ms and finished at 40 ms.
// With chunks at 0 and 30 ms the deadline is 30 + 40 = 70 ms, so at 69 ms nothing is finished yet.
// No chunks, or one empty chunk, leave nothing to finish.
const FramingCase kCases[] = {
    {"one chunk, just before its gap has passed", {{0ms, "AT"}}, 39ms, std::nullopt},
    {"one chunk, once its gap has passed", {{0ms, "AT"}}, 40ms, "AT"},
    {"chunks closer than the gap are one command",
     {{0ms, "AT+NA"}, {30ms, "ME"}},
     69ms,
     std::nullopt},
    {"the gap counts from the last byte", {{0ms, "AT+NA"}, {30ms, "ME"}}, 70ms, "AT+NAME"},
    {"one chunk at another rate spoils the command",
     {{0ms, "AT"}, {10ms, "\xC1", false}, {20ms, "UD4"}},
     60ms,
     "AT\xC1UD4",
     false},
    {"nothing taken", {}, 100ms, std::nullopt},
    {"an empty chunk is no byte", {{0ms, ""}}, 100ms, std::nullopt},
};

} // namespace

TEST(CommandFraming, EndsACommandAfterTheQuietGap) {
    for (const FramingCase& c : kCases) {
        SCOPED_TRACE(c.what);
        // A fresh framing for each case, so no bytes carry over from the case before.
        CommandFraming framing(kGap);
        for (const Chunk& chunk : c.chunks)
            framing.take(chunk.bytes, chunk.heardRight, kStart + chunk.at);
        const auto command = framing.finished(kStart + c.lookAt);
        // ASSERT, so a command that is missing is never dereferenced below.
        ASSERT_EQ(command.has_value(), c.command.has_value());
        if (command) {
            EXPECT_EQ(command->bytes, *c.command);
            EXPECT_EQ(command->understood, c.understood);
        }
    }
}

TEST(CommandFraming, IsDueAGapAfterTheLastByteAndStartsAfreshAfterACommand) {
    CommandFraming framing(kGap);
    EXPECT_FALSE(framing.dueAt().has_value());
    framing.take("A", false, kStart);
    framing.take("T", true, kStart + 25ms);
    // Due 40 ms after the second byte (25 + 40 = 65 ms), not 40 ms after the first.
    EXPECT_EQ(framing.dueAt(), kStart + 65ms);
    const auto first = framing.finished(kStart + 65ms);
    ASSERT_TRUE(first.has_value());
    // "A" was misheard while "T" was heard right, and the command as a whole is reported as not
    // understood.
    EXPECT_FALSE(first->understood);
    EXPECT_EQ(first->firstByteAt, kStart) << "a command starts with its first byte";
    EXPECT_FALSE(framing.dueAt().has_value()) << "a finished command leaves nothing in hand";
    // Asked again much later, a framing with no new bytes has nothing to give.
    EXPECT_FALSE(framing.finished(kStart + 1s).has_value());

    framing.take("AT", true, kStart + 100ms);
    const auto second = framing.finished(kStart + 140ms);
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(second->bytes, "AT");
    EXPECT_TRUE(second->understood) << "a command misheard before does not spoil the next";
    EXPECT_EQ(second->firstByteAt, kStart + 100ms);
}
