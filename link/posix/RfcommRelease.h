// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

// A bound rfcomm port takes its link down in the background: the last close of the
// tty sends the far end a disconnect and returns, and the kernel holds the old link
// (its RFCOMM device in the state "disconnecting") until the far end answers. An open
// made meanwhile is taken as opened and then hung up when the answer comes. So an
// open of an rfcomm tty first waits, bounded, until the kernel has let go of the old
// link.
namespace RfcommRelease {

using Clock = std::chrono::steady_clock;
// Far beyond the answer of a far end in reach, a radio in sniff mode included (a
// round trip of up to 2.56 s); without an answer the kernel gives up after 20 s.
inline constexpr std::chrono::milliseconds kLongestWait{5000};
inline constexpr std::chrono::milliseconds kLookEvery{5};

// The link's state as the kernel reports it; nothing when it can't be asked.
using StateQuery = std::function<std::optional<unsigned>()>;

// Whether the kernel's link state `state` is that of a link still being taken down.
bool stillClosing(unsigned state);

// Asks `state` until it no longer says the link is closing, or can't tell: true;
// false when `deadline` comes first.
bool awaitRelease(const StateQuery& state, Clock::time_point deadline);

// True at once unless `path` is an rfcomm tty whose old link is still closing; then
// awaitRelease over the kernel's report of its device, for at most kLongestWait.
bool awaitOldLinkReleased(const std::string& path);

} // namespace RfcommRelease
