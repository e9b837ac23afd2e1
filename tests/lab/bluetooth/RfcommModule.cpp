// SPDX-License-Identifier: GPL-3.0-or-later
#include "RfcommModule.h"

#include "LineRate.h"
#include "PollRestarting.h"
#include "SystemError.h"
#include "Wakeup.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <stdexcept>
#include <thread>

#include <fcntl.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

using namespace std::chrono;

namespace {

// Far beyond a link's set-up in the emulated guest: only a link that never comes gets here.
constexpr auto kLinkUpTime = seconds(20);

// Leaves fd at -1, so hangUp() followed by the destructor closes each descriptor only once.
void closeIfOpen(int& fd) {
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

// Only answerCommands goes to the module; acceptAfter is the bridge's own.
VirtualModule::Options moduleOptions(const RfcommModule::Options& options) {
    VirtualModule::Options module;
    module.answerCommands = options.answerCommands;
    return module;
}

// Bytes read from one end, waiting for the other to take them.
struct Pending {
    // size is what was read, sent how much of it has been passed on; a new read goes into it only
    // once all of it is sent.
    char bytes[4096];
    ssize_t size = 0;
    ssize_t sent = 0;
    bool empty() const { return sent == size; }
};

} // namespace

struct RfcommModule::Impl {
    // The listener defers set-up only when acceptAfter is positive; the thread starts in the body,
    // after every member exists.
    explicit Impl(Options o)
        : options(o), module(moduleOptions(o)),
          listener(listenRfcomm(kChannel, o.acceptAfter > 0ms)) {
        thread = std::thread([this] { run(); });
    }

    // The bridge is stopped first so its thread no longer touches the descriptors being closed.
    ~Impl() {
        stopBridge();
        closeIfOpen(link);
        closeIfOpen(slave);
        closeIfOpen(listener);
    }

    // The joinable check lets hangUp() and then the destructor both call this.
    void stopBridge() {
        stop.signal();
        if (thread.joinable())
            thread.join();
    }

    // An error ends the bridge for good and reports the link down, so a waitForHostOpen(false)
    // returns.
    void run() {
        try {
            bridgeLinks();
        } catch (const std::exception& error) {
            std::fprintf(stderr, "rfcomm module: %s\n", error.what());
            setLinkUp(false);
        }
    }

    // One link at a time: after the computer's side closes one, the slave and link are closed, the
    // link reported down and the next accept awaited; a failed accept just waits again.
    void bridgeLinks() {
        while (!stop.isSignalled()) {
            pollfd fds[] = {{listener, POLLIN, 0}, {stop.fd(), POLLIN, 0}};
            if (pollRestarting(fds, 2, -1) < 0 || fds[1].revents != 0)
                return;
            const int accepted =
                ::accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (accepted < 0)
                continue;
            link = accepted;
            {
                const std::lock_guard lock(mutex);
                // Under the mutex because moduleAddress() reads it from the test's thread.
                address = localAddress(link);
            }
            if (options.acceptAfter > 0ms) {
                // sleepFor returning true means the bridge was stopped during the delay; only then
                // is the link confirmed, so the computer's side sees it acceptAfter late.
                if (stop.sleepFor(static_cast<int>(options.acceptAfter.count())))
                    return;
                confirmDeferredLink(link);
            }
            if (!carry())
                return;
            closeIfOpen(slave);
            closeIfOpen(link);
            setLinkUp(false);
        }
    }

    // Carries bytes between the link and the module until the computer's side
    // closes the link (true) or the bridge is stopped (false).
    bool carry() {
        // The slave is opened per link, so the module's side is held only while a link is up; raw
        // mode passes the bytes on unchanged.
        slave = ::open(module.devicePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (slave < 0)
            throwErrno("open " + module.devicePath());
        termios raw{};
        ::tcgetattr(slave, &raw);
        ::cfmakeraw(&raw);
        ::tcsetattr(slave, TCSANOW, &raw);
        setLinkUp(true);
        Pending toModule, toComputer;
        for (;;) {
            followModuleRate();
            // A side is read only while its buffer is empty and polled for output only while it
            // has bytes: with bytes waiting for the module, the link is not read until the slave
            // has taken them all.
            const short socketEvents = static_cast<short>((toModule.empty() ? POLLIN : 0) |
                                                          (toComputer.empty() ? 0 : POLLOUT));
            const short slaveEvents = static_cast<short>((toComputer.empty() ? POLLIN : 0) |
                                                         (toModule.empty() ? 0 : POLLOUT));
            pollfd fds[] = {
                {stop.fd(), POLLIN, 0}, {link, socketEvents, 0}, {slave, slaveEvents, 0}};
            if (pollRestarting(fds, 3, -1) < 0)
                throwErrno("poll the RFCOMM link");
            if (fds[0].revents != 0)
                return false;
            // POLLHUP and POLLERR lead to the read too, whose 0 or error ends the link; EAGAIN is
            // not an end.
            if ((fds[1].revents & (POLLIN | POLLHUP | POLLERR)) && toModule.empty()) {
                toModule.size = ::read(link, toModule.bytes, sizeof toModule.bytes);
                toModule.sent = 0;
                if (toModule.size <= 0 && !(toModule.size < 0 && errno == EAGAIN))
                    return true; // the computer's side closed the link
                // A read that got EAGAIN leaves size 0, which makes the buffer empty again.
                toModule.size = std::max<ssize_t>(toModule.size, 0);
            }
            // A failed read of the slave counts as nothing read.
            if ((fds[2].revents & POLLIN) && toComputer.empty()) {
                toComputer.size =
                    std::max<ssize_t>(::read(slave, toComputer.bytes, sizeof toComputer.bytes), 0);
                toComputer.sent = 0;
            }
            if (!toModule.empty()) {
                // Writes are tried each round, not only on POLLOUT; a partial write moves sent on
                // and the rest goes next round.
                const ssize_t n = ::write(slave, toModule.bytes + toModule.sent,
                                          static_cast<std::size_t>(toModule.size - toModule.sent));
                if (n > 0)
                    toModule.sent += n;
            }
            if (!toComputer.empty()) {
                // MSG_NOSIGNAL keeps a link that is gone from raising SIGPIPE; the send's error
                // ends carry() instead.
                const ssize_t n = ::send(
                    link, toComputer.bytes + toComputer.sent,
                    static_cast<std::size_t>(toComputer.size - toComputer.sent), MSG_NOSIGNAL);
                if (n > 0)
                    toComputer.sent += n;
                else if (n < 0 && errno != EAGAIN)
                    return true; // the link is gone under the write
            }
        }
    }

    // The module hears and speaks at its own rate, whatever the computer's tty says.
    void followModuleRate() {
        // Checked every round, so a rate the module takes up mid-link applies at once; the rate is
        // set only when it differs.
        if (lineRate(slave) != module.moduleBaudRate())
            setLineRate(slave, module.moduleBaudRate());
    }

    void setLinkUp(bool up) {
        {
            const std::lock_guard lock(mutex);
            linkUp = up;
        }
        changed.notify_all();
    }

    Options options;
    VirtualModule module;
    int listener = -1;
    int link = -1;  // the accepted link, the bridge thread's while it runs
    int slave = -1; // the module's pseudo-terminal, held while a link is up
    Wakeup stop;
    std::thread thread;
    // Mutable so the const waiters and moduleAddress() can lock it.
    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    // Guarded by mutex; changed is notified on every change.
    bool linkUp = false;
    std::string address;
};

RfcommModule::RfcommModule(Options options) : m_impl(std::make_unique<Impl>(options)) {}
RfcommModule::~RfcommModule() = default;

std::string RfcommModule::received() const {
    return m_impl->module.received();
}
void RfcommModule::clearReceived() {
    m_impl->module.clearReceived();
}
bool RfcommModule::waitForReceived(std::string_view expected, milliseconds timeout) const {
    return m_impl->module.waitForReceived(expected, timeout);
}
// The port opens before its link is up (the tty queues what is written meanwhile);
// what the module sends before then would reach nobody, so it waits for the link.
void RfcommModule::send(std::string_view bytes) {
    // The wait's result is not checked: after kLinkUpTime the bytes are sent anyway.
    waitForHostOpen(true, kLinkUpTime);
    m_impl->module.send(bytes);
}
void RfcommModule::startStream(std::string_view pattern) {
    m_impl->module.startStream(std::string(pattern));
}
void RfcommModule::stopStream() {
    m_impl->module.stopStream();
}
int RfcommModule::hostBaudRate() const {
    return m_impl->module.hostBaudRate();
}
int RfcommModule::moduleBaudRate() const {
    return m_impl->module.moduleBaudRate();
}

bool RfcommModule::waitForHostOpen(bool open, milliseconds timeout) const {
    std::unique_lock lock(m_impl->mutex);
    // Returns at once if the link is already in that state, false on time-out.
    return m_impl->changed.wait_for(lock, timeout, [&] { return m_impl->linkUp == open; });
}

std::string RfcommModule::moduleAddress() const {
    const std::lock_guard lock(m_impl->mutex);
    return m_impl->address;
}

void RfcommModule::hangUp() {
    // The thread is stopped before closing so the closes do not race it; closing the listener too
    // means this module accepts no further link, and the later destructor finds every descriptor
    // at -1.
    m_impl->stopBridge();
    closeIfOpen(m_impl->link);
    closeIfOpen(m_impl->slave);
    closeIfOpen(m_impl->listener);
    m_impl->setLinkUp(false);
}
