// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

// A bound rfcomm port takes its link down in the background: the last close of the
// tty sends the far end a disconnect and returns, and the kernel holds the old link
// (its RFCOMM device in the state "disconnecting") until the far end answers. An open
// made meanwhile is taken as opened and then hung up when the answer comes. Right
// after that answer the kernel closes the radio session the link ran in, if no other
// link uses it, and an open made in that moment joins the closing session and is hung
// up with it.
//
// So an open of an rfcomm tty first waits, bounded, until the kernel has let go of
// the old link, then watches the new link for a moment: hung up while it still waits
// for its session, it is opened once more, which starts a session of its own.
//
// A link lost under a stream leaves bytes behind: what reached the tty after its
// reader had closed it stays in the tty's buffer, and the next open would receive it
// with the first bytes of the new link. The open drops it.
namespace RfcommRelease {

using Clock = std::chrono::steady_clock;
// Far beyond the answer of a far end in reach, a radio in sniff mode included (a
// round trip of up to 2.56 s); without an answer the kernel gives up after 20 s.
inline constexpr std::chrono::milliseconds kLongestWait{5000};
inline constexpr std::chrono::milliseconds kLookEvery{5};
// The watch of a new open lasts three times what the old link took to close (the
// session's close is one more such exchange), at least this and at most kLongestWait.
inline constexpr std::chrono::milliseconds kShortestWatch{50};

// The link's state as the kernel reports it; nothing when it can't be asked.
using StateQuery = std::function<std::optional<unsigned>()>;
// Waits up to the given time for the new open to be hung up; whether it was.
using HangUpWait = std::function<bool(std::chrono::milliseconds)>;

// Whether the kernel's link state `state` is that of a link still being taken down.
bool stillClosing(unsigned state);

// Asks `state` until it no longer says the link is closing, or can't tell: true;
// false when `deadline` comes first.
bool awaitRelease(const StateQuery& state, Clock::time_point deadline);

// Whether a new open was hung up while its link still waited for its session (the
// state after the open), watched until `until`; a link that gets further (the far
// end answers) or can't be asked about ends the watch.
bool hungUpWhileJoining(const StateQuery& state, const HangUpWait& hangUp, Clock::time_point until);

// The open of one tty; for any tty but an rfcomm one both calls do nothing.
class PortOpening {
public:
    explicit PortOpening(const std::string& path);
    ~PortOpening();
    PortOpening(const PortOpening&) = delete;
    PortOpening& operator=(const PortOpening&) = delete;

    // Before the open: false when the old link still closes after kLongestWait.
    bool awaitOldLinkReleased();
    // Right after the open as `fd`: drops what the old link left in the tty.
    void dropOldInput(int fd) const;
    // After the open as `fd`: whether the kernel hung it up with the old session, so
    // it is to be opened again.
    bool hungUpWithOldSession(int fd) const;

private:
    std::optional<int> m_device; // the rfcomm device number
    int m_report = -1;           // a Bluetooth socket the kernel reports its devices on
    Clock::duration m_oldLinkClosing{};
};

} // namespace RfcommRelease
