// SPDX-License-Identifier: GPL-3.0-or-later
#include "TtyArrivals.h"

#include "PollRestarting.h"
#include "SystemError.h"

#include <cerrno>
#include <map>
#include <stdexcept>
#include <string_view>

#include <linux/netlink.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace std::chrono;

namespace {

// The kernel's own uevents (udev's re-sent ones are group 2; the guest has no udev).
constexpr unsigned kKernelEvents = 1;
// A plug-in sends a few dozen uevents (the device, its interfaces, endpoints, the tty),
// all waiting until the test looks; far more room than that.
constexpr int kReceiveBuffer = 4 * 1024 * 1024;

// "ACTION@DEVPATH", then KEY=VALUE fields, each ended by a zero byte.
std::map<std::string, std::string> fieldsOf(std::string_view message) {
    std::map<std::string, std::string> fields;
    // The first field, "ACTION@DEVPATH", has no '=' and is skipped; ACTION comes from its own
    // ACTION= field. A last field without a zero still counts, and emplace keeps the first of two
    // equal keys.
    for (std::size_t at = 0; at < message.size();) {
        std::size_t end = message.find('\0', at);
        if (end == std::string_view::npos)
            end = message.size();
        const std::string_view field = message.substr(at, end - at);
        if (const std::size_t equals = field.find('='); equals != std::string_view::npos)
            fields.emplace(field.substr(0, equals), field.substr(equals + 1));
        at = end + 1;
    }
    return fields;
}

} // namespace

// Uevents are queued in this socket from construction on, so an add that comes before waitFor is
// called is still seen.
TtyArrivals::TtyArrivals() {
    m_socket =
        ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, NETLINK_KOBJECT_UEVENT);
    if (m_socket < 0)
        throwErrno("socket NETLINK_KOBJECT_UEVENT");
    // Root may go beyond the system's limit; the default is enough when it can't.
    if (::setsockopt(m_socket, SOL_SOCKET, SO_RCVBUFFORCE, &kReceiveBuffer,
                     sizeof kReceiveBuffer) != 0)
        ::setsockopt(m_socket, SOL_SOCKET, SO_RCVBUF, &kReceiveBuffer, sizeof kReceiveBuffer);
    sockaddr_nl address{};
    address.nl_family = AF_NETLINK;
    address.nl_groups = kKernelEvents;
    // errno is kept across close() so the thrown error names the bind's cause.
    if (::bind(m_socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        const int error = errno;
        ::close(m_socket);
        errno = error;
        throwErrno("bind to the kernel's uevents");
    }
}

TtyArrivals::~TtyArrivals() {
    ::close(m_socket);
}

// Drains every queued message without blocking and returns once the socket is empty.
void TtyArrivals::readWaiting() {
    char message[8192];
    for (;;) {
        const ssize_t n = ::recv(m_socket, message, sizeof message, MSG_DONTWAIT);
        if (n < 0 && errno == EINTR)
            continue;
        // ENOBUFS means the receive buffer overflowed and messages were lost, so an add or remove
        // may be missing from m_present; this throws rather than guess.
        if (n < 0 && errno == ENOBUFS)
            throw std::runtime_error("the kernel dropped uevents: a tty's arrival can't be told");
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        if (n < 0)
            throwErrno("recv from the kernel's uevents");
        const auto fields = fieldsOf(std::string_view(message, static_cast<std::size_t>(n)));
        const auto field = [&](const char* key) {
            const auto found = fields.find(key);
            return found == fields.end() ? std::string() : found->second;
        };
        // Only tty uevents with a device name change m_present; all others are read and dropped.
        if (field("SUBSYSTEM") != "tty" || field("DEVNAME").empty())
            continue;
        // A remove takes the name out again, so a tty that came and went before the check looks
        // absent, while one added again counts again.
        if (field("ACTION") == "add")
            m_present.insert(field("DEVNAME"));
        else if (field("ACTION") == "remove")
            m_present.erase(field("DEVNAME"));
    }
}

// Queued messages are read first, so a name already added returns true at once; a zero timeout
// still makes one check.
bool TtyArrivals::waitFor(const std::string& name, milliseconds timeout) {
    const auto deadline = steady_clock::now() + timeout;
    for (;;) {
        readWaiting();
        if (m_present.contains(name))
            return true;
        // Time left is rounded down to whole milliseconds, so under 1 ms left ends with false.
        const auto left = duration_cast<milliseconds>(deadline - steady_clock::now());
        if (left <= milliseconds(0))
            return false;
        pollfd events{m_socket, POLLIN, 0};
        // poll only wakes the loop; the next readWaiting() does the reading.
        if (pollRestarting(&events, 1, static_cast<int>(left.count())) < 0)
            throwErrno("poll the kernel's uevents");
    }
}
