// SPDX-License-Identifier: GPL-3.0-or-later
#include "BluetoothKernel.h"

#include "SystemError.h"

#include <cstdint>
#include <cstdio>
#include <utility>

#include <sys/socket.h>
#include <unistd.h>

namespace {

// The kernel's Bluetooth ABI (include/net/bluetooth/*.h), as far as used here.
constexpr int kProtoRfcomm = 3;
constexpr int kSolBluetooth = 274;
constexpr int kBtDeferSetup = 7;

struct [[gnu::packed]] BdAddr {
    std::uint8_t b[6];
};
struct SockaddrRfcomm {
    sa_family_t family;
    BdAddr address;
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

// A read of nothing never gets past the socket layer, which answers it at once, so
// RFCOMM's own receive, where a deferred link is confirmed, never runs. A receive with
// room for a byte does reach it; there, the confirmation is all it does and it returns
// 0. MSG_PEEK keeps a byte, should one be there, for the bridge.
void confirmDeferredLink(int socket) {
    char byte = 0;
    if (::recv(socket, &byte, 1, MSG_DONTWAIT | MSG_PEEK) < 0 && errno != EAGAIN)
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
