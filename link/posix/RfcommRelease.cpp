// SPDX-License-Identifier: GPL-3.0-or-later
#include "RfcommRelease.h"

#include "TtyDrivers.h"

#include <algorithm>
#include <cstdint>
#include <thread>

#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

namespace RfcommRelease {

namespace {

// The kernel's RFCOMM ABI (include/net/bluetooth/rfcomm.h and bluetooth.h), as far as
// used here.
constexpr int kProtoRfcomm = 3;
// Of the kernel's link states, only these three are compared; any other value is treated as
// neither closing nor joining.
constexpr unsigned kStateClosed = 9;        // BT_CLOSED
constexpr unsigned kStateDisconnecting = 8; // BT_DISCONN
constexpr unsigned kStateJoining = 7;       // BT_CONFIG: waiting for its session
// The fields follow the kernel's layout under natural alignment: 2 bytes of padding after id,
// flags at offset 4, state at 8, the two addresses at 10 and 16, channel at 22, and one byte of
// tail padding, making 24.
struct RfcommDeviceInfo {
    std::int16_t id;
    std::uint32_t flags;
    std::uint16_t state;
    std::uint8_t source[6];
    std::uint8_t destination[6];
    std::uint8_t channel;
};
static_assert(sizeof(RfcommDeviceInfo) == 24, "the kernel's struct rfcomm_dev_info");
constexpr unsigned long kGetDeviceInfo = _IOR('R', 211, int); // RFCOMMGETDEVINFO

// The rfcomm device number of the tty at `path` (its minor: the driver's minors start
// at 0), or nothing when it is not an rfcomm tty.
std::optional<int> rfcommDevice(const std::string& path) {
    // stat() follows links, so a registered name that leads to an rfcomm tty is recognised too.
    struct stat node {};
    if (::stat(path.c_str(), &node) != 0 || !S_ISCHR(node.st_mode))
        return std::nullopt;
    if (ttyDriverName(major(node.st_rdev), minor(node.st_rdev)) != kRfcommDriver)
        return std::nullopt;
    return static_cast<int>(minor(node.st_rdev));
}

// The kernel fills `info` for the device whose id is set. There is no answer when the socket
// failed to open or the ioctl fails, for example for a device that is no longer there.
std::optional<unsigned> deviceState(int report, int device) {
    RfcommDeviceInfo info{};
    info.id = static_cast<std::int16_t>(device);
    if (report < 0 || ::ioctl(report, kGetDeviceInfo, &info) != 0)
        return std::nullopt;
    return info.state;
}

} // namespace

bool stillClosing(unsigned state) {
    return state == kStateDisconnecting;
}

// The state is checked before the clock, so a release seen at the deadline still counts. False is
// returned only when the link is still disconnecting after the deadline has passed.
bool awaitRelease(const StateQuery& state, Clock::time_point deadline) {
    for (;;) {
        const std::optional<unsigned> now = state();
        if (!now || !stillClosing(*now))
            return true;
        if (Clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(kLookEvery);
    }
}

// True when the link falls to closed, or when the tty hangs up while the link is joining. False
// once the link leaves joining (or its state is unknown), or when `until` passes.
bool hungUpWhileJoining(const StateQuery& state, const HangUpWait& hangUp,
                        Clock::time_point until) {
    for (;;) {
        const std::optional<unsigned> now = state();
        if (now == kStateClosed)
            return true;
        if (now != kStateJoining || Clock::now() >= until)
            return false;
        if (hangUp(kLookEvery))
            return true;
    }
}

// A tty that is not rfcomm gets no socket. A socket that fails to open leaves deviceState() with
// no answer, and the waits below then end at once.
PortOpening::PortOpening(const std::string& path) : m_device(rfcommDevice(path)) {
    // Any RFCOMM socket answers for the kernel's rfcomm devices; no right is needed.
    if (m_device)
        m_report = ::socket(AF_BLUETOOTH, SOCK_STREAM | SOCK_CLOEXEC, kProtoRfcomm);
}

PortOpening::~PortOpening() {
    if (m_report >= 0)
        ::close(m_report);
}

bool PortOpening::awaitOldLinkReleased() {
    if (!m_device)
        return true;
    const auto start = Clock::now();
    const bool released =
        awaitRelease([this] { return deviceState(m_report, *m_device); }, start + kLongestWait);
    // The time the old link took to close sets how long hungUpWithOldSession() watches the new
    // one.
    m_oldLinkClosing = Clock::now() - start;
    return released;
}

void PortOpening::dropOldInput(int fd) const {
    if (m_device)
        ::ioctl(fd, TCFLSH, TCIFLUSH);
}

bool PortOpening::hungUpWithOldSession(int fd) const {
    if (!m_device)
        return false;
    // The watch lasts three times the old link's closing time, kept between the two bounds. For
    // example, 200 ms of closing gives 600 ms of watching if that lies within them.
    const auto watch =
        std::clamp<Clock::duration>(3 * m_oldLinkClosing, kShortestWatch, kLongestWait);
    const auto hangUp = [fd](std::chrono::milliseconds timeout) {
        // With no events asked for, poll() still reports a hang-up. A time-out or any other event
        // counts as no hang-up.
        pollfd tty{fd, 0, 0};
        return ::poll(&tty, 1, static_cast<int>(timeout.count())) == 1 &&
               (tty.revents & POLLHUP) != 0;
    };
    return hungUpWhileJoining([this] { return deviceState(m_report, *m_device); }, hangUp,
                              Clock::now() + watch);
}

} // namespace RfcommRelease
