// SPDX-License-Identifier: GPL-3.0-or-later
#include "TtyBridge.h"

#include "PollRestarting.h"
#include "SystemError.h"

#include <cerrno>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Bytes held on either side before the bridge stops reading that side.
constexpr std::size_t kHeld = 4096;
// The longest the bridge sleeps: how soon a host's rate reaches a quiet line.
constexpr int kPassMs = 10;

int openRaw(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        throwErrno("open " + path);
    termios line{};
    if (::tcgetattr(fd, &line) == 0) {
        ::cfmakeraw(&line);
        line.c_cflag |= CLOCAL | CREAD;
        if (::tcsetattr(fd, TCSANOW, &line) != 0) {
            ::close(fd);
            throwErrno("tcsetattr " + path);
        }
    }
    return fd;
}

// Reads what `fd` has into `into`, up to kHeld; false when the tty hung up.
bool readInto(int fd, std::string& into) {
    char buffer[kHeld];
    const ssize_t count = ::read(fd, buffer, kHeld - std::min(into.size(), kHeld));
    if (count > 0) {
        into.append(buffer, static_cast<std::size_t>(count));
        return true;
    }
    return count < 0 && (errno == EAGAIN || errno == EINTR);
}

// Writes what it can of `from`; false when the tty hung up.
bool writeFrom(int fd, std::string& from) {
    if (from.empty())
        return true;
    const ssize_t count = ::write(fd, from.data(), from.size());
    if (count >= 0) {
        from.erase(0, static_cast<std::size_t>(count));
        return true;
    }
    return errno == EAGAIN || errno == EINTR;
}

} // namespace

TtyBridge::TtyBridge(const std::string& modulePty,
                     std::function<void(int modulePty)> beforeEachPass, bool readsHost)
    : m_pty(openRaw(modulePty)), m_beforeEachPass(std::move(beforeEachPass)),
      m_readsHost(readsHost), m_thread([this] { run(); }) {}

TtyBridge::~TtyBridge() {
    m_stop = true;
    m_wake.signal();
    m_thread.join();
    dropGadget();
    ::close(m_pty);
}

void TtyBridge::attach(const std::string& gadgetTty) {
    const int fd = openRaw(gadgetTty);
    {
        const std::lock_guard lock(m_mutex);
        dropGadget();
        m_gadget = fd;
        m_toHost.clear();
    }
    m_wake.signal();
}

void TtyBridge::detach() {
    {
        const std::lock_guard lock(m_mutex);
        dropGadget();
    }
    m_wake.signal();
}

void TtyBridge::dropGadget() {
    if (m_gadget >= 0)
        ::close(m_gadget);
    m_gadget = -1;
    m_toModule.clear();
    m_toHost.clear();
}

void TtyBridge::run() {
    while (!m_stop) {
        pollfd fds[3] = {{m_wake.fd(), POLLIN, 0}, {m_pty, 0, 0}, {-1, 0, 0}};
        {
            const std::lock_guard lock(m_mutex);
            fds[1].events = static_cast<short>((m_toHost.size() < kHeld ? POLLIN : 0) |
                                               (m_toModule.empty() ? 0 : POLLOUT));
            if (m_gadget >= 0) {
                fds[2].fd = m_gadget;
                fds[2].events =
                    static_cast<short>((m_readsHost && m_toModule.size() < kHeld ? POLLIN : 0) |
                                       (m_toHost.empty() ? 0 : POLLOUT));
            }
        }
        if (pollRestarting(fds, 3, kPassMs) < 0)
            throwErrno("poll in the bridge");
        if (fds[0].revents & POLLIN)
            m_wake.reset();
        m_beforeEachPass(m_pty);
        pass(fds[2].revents, fds[1].revents);
    }
}

void TtyBridge::pass(short gadgetEvents, short ptyEvents) {
    const std::lock_guard lock(m_mutex);
    if (ptyEvents & POLLIN) {
        readInto(m_pty, m_toHost);
        if (m_gadget < 0)
            m_toHost.clear(); // nothing at the line's end
    }
    // The descriptor polled may have been detached meanwhile: only events of the
    // one still attached count.
    if (m_gadget >= 0 && gadgetEvents != 0) {
        const bool alive = (gadgetEvents & POLLIN ? readInto(m_gadget, m_toModule) : true) &&
                           (gadgetEvents & POLLHUP) == 0;
        if (!alive || (gadgetEvents & (POLLERR | POLLNVAL)))
            dropGadget(); // unplugged: the gadget's tty was hung up
    }
    if (m_gadget >= 0 && !writeFrom(m_gadget, m_toHost))
        dropGadget();
    writeFrom(m_pty, m_toModule);
}
