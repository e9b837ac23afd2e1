// SPDX-License-Identifier: GPL-3.0-or-later
// In the lab guest the host's module player is reached through one character device
// (a virtio console port), which opens only once at a time: every module of the
// process shares the one channel. The host side outlives the guest's processes, so
// a reply that a process killed mid-request left unread is dropped at open.
#include "RemoteChannel.h"

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <stdexcept>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

class DeviceChannel final : public RemoteChannel {
public:
    explicit DeviceChannel(const std::string& path)
        : m_fd(::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK)) {
        if (m_fd < 0)
            throw std::runtime_error("can't open the module player's port " + path);
        char stale[256];
        while (::read(m_fd, stale, sizeof stale) > 0) {
        }
        ::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL) & ~O_NONBLOCK);
    }
    ~DeviceChannel() override { ::close(m_fd); }
    DeviceChannel(const DeviceChannel&) = delete;
    DeviceChannel& operator=(const DeviceChannel&) = delete;

    std::string exchange(const std::string& request) override {
        const std::lock_guard guard(m_mutex);
        const std::string out = request + "\n";
        for (std::size_t sent = 0; sent < out.size();) {
            const ssize_t n = ::write(m_fd, out.data() + sent, out.size() - sent);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                throw std::runtime_error("the module player's port: write failed");
            sent += static_cast<std::size_t>(n);
        }
        std::string reply;
        for (char c = 0;;) {
            const ssize_t n = ::read(m_fd, &c, 1);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                throw std::runtime_error("the module player's port: read failed");
            if (c == '\n')
                return reply;
            reply.push_back(c);
        }
    }

private:
    int m_fd;
    std::mutex m_mutex;
};

} // namespace

std::shared_ptr<RemoteChannel> connectToRemote() {
    static std::mutex opening;
    static std::weak_ptr<RemoteChannel> shared;
    const std::lock_guard guard(opening);
    if (auto channel = shared.lock())
        return channel;
    const char* path = std::getenv("QUENLO_MODULE_REMOTE");
    if (!path)
        throw std::runtime_error("QUENLO_MODULE_REMOTE is not set (not in the lab guest?)");
    auto channel = std::make_shared<DeviceChannel>(path);
    shared = channel;
    return channel;
}
