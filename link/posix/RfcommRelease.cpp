// SPDX-License-Identifier: GPL-3.0-or-later
#include "RfcommRelease.h"

#include "TtyDrivers.h"

#include <cstdint>
#include <thread>

#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace RfcommRelease {

namespace {

// The kernel's RFCOMM ABI (include/net/bluetooth/rfcomm.h and bluetooth.h), as far as
// used here.
constexpr int kProtoRfcomm = 3;
constexpr unsigned kStateDisconnecting = 8; // BT_DISCONN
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
    struct stat node {};
    if (::stat(path.c_str(), &node) != 0 || !S_ISCHR(node.st_mode))
        return std::nullopt;
    if (ttyDriverName(major(node.st_rdev), minor(node.st_rdev)) != kRfcommDriver)
        return std::nullopt;
    return static_cast<int>(minor(node.st_rdev));
}

// Any RFCOMM socket answers for the kernel's rfcomm devices; no right is needed.
class DeviceReport {
public:
    DeviceReport() : m_socket(::socket(AF_BLUETOOTH, SOCK_STREAM | SOCK_CLOEXEC, kProtoRfcomm)) {}
    ~DeviceReport() {
        if (m_socket >= 0)
            ::close(m_socket);
    }
    DeviceReport(const DeviceReport&) = delete;
    DeviceReport& operator=(const DeviceReport&) = delete;

    std::optional<unsigned> state(int device) const {
        RfcommDeviceInfo info{};
        info.id = static_cast<std::int16_t>(device);
        if (m_socket < 0 || ::ioctl(m_socket, kGetDeviceInfo, &info) != 0)
            return std::nullopt;
        return info.state;
    }

private:
    int m_socket;
};

} // namespace

bool stillClosing(unsigned state) {
    return state == kStateDisconnecting;
}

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

bool awaitOldLinkReleased(const std::string& path) {
    const std::optional<int> device = rfcommDevice(path);
    if (!device)
        return true;
    const DeviceReport report;
    return awaitRelease([&] { return report.state(*device); }, Clock::now() + kLongestWait);
}

} // namespace RfcommRelease
