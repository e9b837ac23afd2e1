// SPDX-License-Identifier: GPL-3.0-or-later
#include "BluetoothKernel.h"

#include "SystemError.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

namespace {

// The kernel's Bluetooth ABI (include/net/bluetooth/*.h), as far as used here.
constexpr int kProtoHci = 1;
constexpr int kProtoRfcomm = 3;
constexpr int kSolBluetooth = 274;
constexpr int kBtDeferSetup = 7;
constexpr unsigned long kHciDevUp = _IOW('H', 201, int);
constexpr unsigned long kHciDevDown = _IOW('H', 202, int);
constexpr unsigned long kRfcommCreateDev = _IOW('R', 200, int);
constexpr unsigned long kRfcommReleaseDev = _IOW('R', 201, int);
constexpr std::uint32_t kReuseDlc = 1u << 0;
constexpr std::uint32_t kReleaseOnHangup = 1u << 1;

struct [[gnu::packed]] BdAddr {
    std::uint8_t b[6];
};
struct SockaddrRfcomm {
    sa_family_t family;
    BdAddr address;
    std::uint8_t channel;
};
struct RfcommDevReq {
    std::int16_t devId;
    std::uint32_t flags;
    BdAddr src;
    BdAddr dst;
    std::uint8_t channel;
};

class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }
    int release() { return std::exchange(m_fd, -1); }

private:
    int m_fd;
};

} // namespace

int listenRfcomm(int channel, bool deferSetup) {
    Descriptor fd(::socket(AF_BLUETOOTH, SOCK_STREAM | SOCK_CLOEXEC, kProtoRfcomm));
    if (fd.get() < 0)
        throwErrno("RFCOMM socket");
    SockaddrRfcomm address{AF_BLUETOOTH, {}, static_cast<std::uint8_t>(channel)};
    if (::bind(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        throwErrno("bind to RFCOMM channel " + std::to_string(channel));
    const int on = 1;
    if (deferSetup && ::setsockopt(fd.get(), kSolBluetooth, kBtDeferSetup, &on, sizeof on) != 0)
        throwErrno("BT_DEFER_SETUP");
    if (::listen(fd.get(), 1) != 0)
        throwErrno("listen on RFCOMM channel " + std::to_string(channel));
    return fd.release();
}

void confirmDeferredLink(int socket) {
    char none = 0;
    if (::read(socket, &none, 0) < 0 && errno != EAGAIN)
        throwErrno("confirm the RFCOMM link");
}

std::string localAddress(int socket) {
    SockaddrRfcomm address{};
    socklen_t size = sizeof address;
    if (::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &size) != 0)
        throwErrno("getsockname of the RFCOMM link");
    // bdaddr_t holds the address least significant byte first.
    char text[18];
    const std::uint8_t* b = address.address.b;
    std::snprintf(text, sizeof text, "%02x:%02x:%02x:%02x:%02x:%02x", b[5], b[4], b[3], b[2], b[1],
                  b[0]);
    return text;
}

void setControllerUp(int index, bool up) {
    const Descriptor hci(::socket(AF_BLUETOOTH, SOCK_RAW | SOCK_CLOEXEC, kProtoHci));
    if (hci.get() < 0)
        throwErrno("HCI socket");
    if (::ioctl(hci.get(), up ? kHciDevUp : kHciDevDown, index) != 0 && !(up && errno == EALREADY))
        throwErrno(std::string(up ? "HCIDEVUP" : "HCIDEVDOWN") + " hci" + std::to_string(index));
}

RemoteModemLines takeOverAndReadRemoteModemLines(int socket) {
    using namespace std::chrono;
    RfcommDevReq request{};
    request.devId = -1;
    request.flags = kReuseDlc | kReleaseOnHangup;
    const int id = ::ioctl(socket, kRfcommCreateDev, &request);
    if (id < 0)
        throwErrno("RFCOMMCREATEDEV over the link");
    const std::string node = "/dev/rfcomm" + std::to_string(id);
    // devtmpfs makes the node a moment after the kernel registers the tty.
    const auto deadline = steady_clock::now() + seconds(5);
    while (!std::filesystem::exists(node) && steady_clock::now() < deadline)
        std::this_thread::sleep_for(milliseconds(10));
    const Descriptor tty(::open(node.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (tty.get() < 0) {
        RfcommDevReq release{};
        release.devId = static_cast<std::int16_t>(id);
        ::ioctl(socket, kRfcommReleaseDev, &release);
        throwErrno("open " + node);
    }
    int lines = 0;
    if (::ioctl(tty.get(), TIOCMGET, &lines) != 0)
        throwErrno("TIOCMGET on " + node);
    return {(lines & TIOCM_DSR) != 0, (lines & TIOCM_CTS) != 0};
}
