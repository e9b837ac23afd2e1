// SPDX-License-Identifier: GPL-3.0-or-later
// The serial device over POSIX termios (Linux). Uses the kernel's termios2 so every
// rate is set exactly, which is why <termios.h> is not included here.
#include "ClosingDrain.h"
#include "Deadline.h"
#include "DriverRates.h"
#include "ExclusiveModes.h"
#include "InterruptedClose.h"
#include "LineSettings.h"
#include "RfcommRelease.h"
#include "SerialDevice.h"
#include "Wakeup.h"

#include <cerrno>
#include <climits>
#include <optional>
#include <system_error>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

DeviceStatus lastError() {
    return DeviceStatus::failure(errno);
}

class PosixSerialDevice final : public SerialDevice {
public:
    ~PosixSerialDevice() override { close(); }

    DeviceStatus open(const std::string& path) override {
        // An open while the kernel still takes a Bluetooth port's old link down would
        // be hung up.
        RfcommRelease::PortOpening rfcomm(path);
        if (!rfcomm.awaitOldLinkReleased())
            return DeviceStatus::stillClosing(ETIMEDOUT);
        m_fd = openTty(path, rfcomm);
        if (m_fd >= 0 && rfcomm.hungUpWithOldSession(m_fd)) {
            ::close(m_fd);
            m_fd = openTty(path, rfcomm);
        }
        if (m_fd < 0)
            return lastError();
        // flock keeps out every other program that asks (as serial tools do);
        // TIOCEXCL refuses any further open of the tty by anyone but root.
        if (::flock(m_fd, LOCK_EX | LOCK_NB) != 0)
            return failOpen();
        quietTheLine();
        // Kept first, so that no way out of the program finds the mode set and unkept.
        ExclusiveModes::keep(m_fd);
        if (::ioctl(m_fd, TIOCEXCL) != 0) {
            ExclusiveModes::forget(m_fd);
            return failOpen();
        }
        m_exclusive = true;
        try {
            m_wakeup.emplace();
        } catch (const std::system_error& error) {
            close();
            return DeviceStatus::failure(error.code().value());
        }
        return DeviceStatus::success();
    }

    // A tty opened for the first time since it appeared has the kernel's defaults:
    // it echoes what arrives and turns CR into LF. A USB adapter hands over at open
    // what its chip held, so until the line is set those bytes would go back to the
    // module. The line's rate is set later, with its checks; a failure here shows
    // there too.
    void quietTheLine() {
        termios2 current{};
        if (::ioctl(m_fd, TCGETS2, &current) == 0) {
            const termios2 quiet = quietLineSettings(current);
            ::ioctl(m_fd, TCSETS2, &quiet);
        }
    }

    DeviceStatus setupQueues(std::size_t inputSize, std::size_t outputSize) override {
        // Linux has no call that sizes a driver's queues: the tty layer's buffers are
        // its own. What is left is to refuse the sizes a driver would refuse.
        const auto valid = [](std::size_t size) { return size > 0 && size <= INT_MAX; };
        if (!valid(inputSize) || !valid(outputSize))
            return DeviceStatus::failure(EINVAL);
        return DeviceStatus::success();
    }

    DeviceStatus applyLineSettings(int baudRate) override {
        // A rate the driver is known to take but not run never reaches its chip.
        if (baudRate <= 0 || !driverCanRun(m_fd, static_cast<unsigned>(baudRate)))
            return DeviceStatus::failure(EINVAL);
        termios2 current{};
        if (::ioctl(m_fd, TCGETS2, &current) != 0)
            return lastError();
        const termios2 line = rawLineSettings(current, static_cast<unsigned>(baudRate));
        if (::ioctl(m_fd, TCSETS2, &line) != 0)
            return lastError();
        // A driver takes a rate it can't run without an error and keeps its old one:
        // only the settings it hands back tell. The line then goes back to what it was.
        termios2 taken{};
        if (::ioctl(m_fd, TCGETS2, &taken) != 0)
            return lastError();
        if (!runsBaudRate(taken, static_cast<unsigned>(baudRate))) {
            ::ioctl(m_fd, TCSETS2, &current);
            return DeviceStatus::failure(EINVAL);
        }
        m_closingDrain.rateSet(static_cast<unsigned>(baudRate));
        return holdModemLinesOff();
    }

    DeviceStatus applyTimeouts() override {
        termios2 line{};
        if (::ioctl(m_fd, TCGETS2, &line) != 0)
            return lastError();
        line.c_cc[VMIN] = 0;
        line.c_cc[VTIME] = 0;
        if (::ioctl(m_fd, TCSETS2, &line) != 0)
            return lastError();
        return DeviceStatus::success();
    }

    DeviceStatus write(std::string_view bytes, std::chrono::steady_clock::time_point deadline,
                       std::size_t& written) override {
        written = 0;
        while (written < bytes.size()) {
            const ssize_t n = ::write(m_fd, bytes.data() + written, bytes.size() - written);
            if (n > 0) {
                written += static_cast<std::size_t>(n);
                m_closingDrain.written(static_cast<std::size_t>(n),
                                       std::chrono::steady_clock::now());
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && errno != EAGAIN)
                return lastError();
            const DeviceStatus room = waitForRoom(deadline);
            if (!room.ok)
                return room;
        }
        return DeviceStatus::success();
    }

    DeviceStatus bytesWaiting(int& count) override {
        count = 0;
        if (::ioctl(m_fd, FIONREAD, &count) != 0)
            return lastError();
        return DeviceStatus::success();
    }

    DeviceStatus read(char* buffer, std::size_t size, std::size_t& got) override {
        got = 0;
        while (got < size) {
            const ssize_t n = ::read(m_fd, buffer + got, size - got);
            if (n > 0) {
                got += static_cast<std::size_t>(n);
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && errno != EAGAIN)
                return lastError();
            // With VMIN = VTIME = 0 a hung-up tty reads as empty, just like one with
            // nothing waiting; only poll tells them apart.
            if (got == 0 && hungUp())
                return DeviceStatus::failure(EIO);
            break;
        }
        return DeviceStatus::success();
    }

    DeviceStatus purgeInput() override {
        if (::ioctl(m_fd, TCFLSH, TCIFLUSH) != 0)
            return lastError();
        return DeviceStatus::success();
    }

    DeviceStatus bytesQueuedForOutput(int& count) override {
        count = 0;
        if (::ioctl(m_fd, TIOCOUTQ, &count) != 0)
            return lastError();
        return DeviceStatus::success();
    }

    void discardOutput() override { ::ioctl(m_fd, TCFLSH, TCOFLUSH); }

    DeviceEvent waitForEvent(bool watchReceive,
                             std::optional<std::chrono::milliseconds> timeout) override {
        using Kind = DeviceEvent::Kind;
        // POLLHUP and POLLERR are reported even when not asked for.
        pollfd fds[2] = {{m_wakeup ? m_wakeup->fd() : -1, POLLIN, 0},
                         {m_fd, static_cast<short>(watchReceive ? POLLIN : 0), 0}};
        const int timeoutMs = timeout ? static_cast<int>(timeout->count()) : -1;
        for (;;) {
            const int n = ::poll(fds, 2, timeoutMs);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return {Kind::Failed, errno};
            if (n == 0)
                return {Kind::TimedOut, 0};
            if (fds[0].revents != 0)
                return {Kind::Woken, 0};
            if (fds[1].revents & (POLLHUP | POLLERR | POLLNVAL))
                return {Kind::HungUp, 0};
            return {Kind::Received, 0};
        }
    }

    void wake() override {
        if (m_wakeup)
            m_wakeup->signal();
    }

    void close() override {
        // Linux releases the descriptor even when close() reports an error, so there
        // is nothing to retry or report; the flock goes with it.
        m_wakeup.reset();
        // The exclusive mode belongs to the tty, not to the descriptor: a pseudo-terminal
        // keeps it after the close and would refuse the next open. Only ours is ended.
        if (m_exclusive) {
            ExclusiveModes::forget(m_fd);
            ::ioctl(m_fd, TIOCNXCL);
        }
        if (m_fd >= 0) {
            int queued = 0;
            const bool stuck = bytesQueuedForOutput(queued).ok && queued > 0;
            if (stuck || m_closingDrain.sleepNeedless(std::chrono::steady_clock::now()))
                closeInterruptingWaits(m_fd);
            else
                ::close(m_fd);
        }
        m_exclusive = false;
        m_fd = -1;
    }

private:
    // The tty, without what an rfcomm port's old link left in it.
    static int openTty(const std::string& path, const RfcommRelease::PortOpening& rfcomm) {
        const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0)
            rfcomm.dropOldInput(fd);
        return fd;
    }

    DeviceStatus failOpen() {
        const DeviceStatus status = lastError();
        close();
        return status;
    }

    DeviceStatus holdModemLinesOff() {
        const int lines = TIOCM_DTR | TIOCM_RTS;
        if (::ioctl(m_fd, TIOCMBIC, &lines) == 0)
            return DeviceStatus::success();
        // Pseudo-terminals and USB gadget serial have no modem lines. (An rfcomm tty
        // has them: the clear goes to the module as an RFCOMM modem-status frame.)
        if (errno == ENOTTY || errno == EINVAL)
            return DeviceStatus::success();
        return lastError();
    }

    DeviceStatus waitForRoom(std::chrono::steady_clock::time_point deadline) {
        pollfd fd{m_fd, POLLOUT, 0};
        for (;;) {
            const int n = ::poll(&fd, 1, millisecondsUntil(deadline, INT_MAX));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return lastError();
            if (n == 0)
                return DeviceStatus::failure(ETIMEDOUT);
            // A hang-up also wakes this; the next write() then reports its error.
            return DeviceStatus::success();
        }
    }

    bool hungUp() const {
        pollfd fd{m_fd, 0, 0};
        return ::poll(&fd, 1, 0) == 1 && (fd.revents & (POLLHUP | POLLERR | POLLNVAL));
    }

    int m_fd = -1;
    // Ends the watch thread's wait; made at open, so a device never opened needs none.
    std::optional<Wakeup> m_wakeup;
    bool m_exclusive = false; // this descriptor set the tty's exclusive mode
    ClosingDrain m_closingDrain;
};

} // namespace

std::unique_ptr<SerialDevice> createSerialDevice() {
    return std::make_unique<PosixSerialDevice>();
}

// A name without '/' names a device under /dev/ ("COM1" -> "/dev/COM1", "ttyUSB0" ->
// "/dev/ttyUSB0"); a name with '/' is a path as it stands.
std::string serialDevicePath(const std::string& portName) {
    if (portName.find('/') != std::string::npos)
        return portName;
    return "/dev/" + portName;
}
