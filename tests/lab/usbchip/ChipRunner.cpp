// SPDX-License-Identifier: GPL-3.0-or-later
#include "ChipRunner.h"

#include "PollRestarting.h"
#include "SystemError.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <utility>

#include <linux/usb/functionfs.h>
#include <poll.h>
#include <sys/time.h>
#include <unistd.h>

namespace {

// A control transfer's data stage waits for the host; one the host gave up on would
// wait for ever, so a timer ends it (the host's own time-outs are a second or less).
void noteAlarm(int) {}

class ControlTimer {
public:
    ControlTimer() {
        struct sigaction action {};
        action.sa_handler = noteAlarm; // no SA_RESTART: the transfer ends with EINTR
        ::sigaction(SIGALRM, &action, nullptr);
        itimerval limit{};
        limit.it_value.tv_sec = 2;
        ::setitimer(ITIMER_REAL, &limit, nullptr);
    }
    ~ControlTimer() {
        itimerval off{};
        ::setitimer(ITIMER_REAL, &off, nullptr);
    }
    ControlTimer(const ControlTimer&) = delete;
    ControlTimer& operator=(const ControlTimer&) = delete;
};

GadgetIdentity gadgetIdentity(const ChipIdentity& chip, const std::string& serial) {
    GadgetIdentity identity;
    identity.vendorId = chip.vendorId;
    identity.productId = chip.productId;
    identity.bcdDevice = chip.bcdDevice;
    identity.bcdUsb = chip.bcdUsb;
    identity.manufacturer = chip.manufacturer;
    identity.product = chip.product;
    identity.serialNumber = serial;
    return identity;
}

ControlRequest requestOf(const usb_ctrlrequest& setup) {
    return {setup.bRequestType, setup.bRequest, static_cast<std::uint16_t>(setup.wValue),
            static_cast<std::uint16_t>(setup.wIndex), static_cast<std::uint16_t>(setup.wLength)};
}

} // namespace

ChipRunner::ChipRunner(std::unique_ptr<UsbChip> chip, const Setup& setup, Say say)
    : m_chip(std::move(chip)), m_say(std::move(say)), m_farEnd(setup.farEnd), m_udc(setup.udc),
      m_gadget(setup.gadget, gadgetIdentity(m_chip->identity(), setup.serial)),
      m_functionFs(m_gadget, setup.gadget),
      m_files(std::make_unique<FunctionFsFiles>(m_functionFs.path(), m_chip->identity())),
      m_transfers(std::make_unique<AsyncTransfers>()) {}

ChipRunner::~ChipRunner() {
    // Unbound before the function's files close and it is unmounted.
    try {
        if (m_gadget.bound())
            m_gadget.unbind();
    } catch (const std::exception&) {
        // the UDC let go of it already; the gadget's removal follows anyway
    }
    m_transfers.reset();
    m_files.reset();
}

void ChipRunner::run(int commands, int stopSignals) {
    plug();
    bool commandsOpen = true;
    while (!m_quit) {
        startTransfers();
        pollfd fds[5] = {};
        fds[0] = {m_files->control(), POLLIN, 0};
        fds[1] = {m_transfers->eventFd(), POLLIN, 0};
        fds[2] = {commandsOpen ? commands : -1, POLLIN, 0};
        // The line brings the module's bytes no faster than its rate.
        const int lineWait = static_cast<int>(m_farEnd.untilReadable().count());
        const int sendWait =
            m_toFarEnd.empty() ? 0 : static_cast<int>(m_farEnd.untilWritable().count());
        const short farEvents = static_cast<short>(
            (lineWait == 0 ? POLLIN : 0) | (m_toFarEnd.empty() || sendWait > 0 ? 0 : POLLOUT));
        fds[3] = {m_farEndGone ? -1 : m_farEnd.fd(), farEvents, 0};
        fds[4] = {stopSignals, POLLIN, 0};
        const bool retry = std::exchange(m_retry, false);
        int timeout = retry ? 50 : -1;
        if (lineWait > 0 && !m_farEndGone)
            timeout = timeout < 0 ? lineWait : std::min(timeout, lineWait);
        if (sendWait > 0)
            timeout = timeout < 0 ? sendWait : std::min(timeout, sendWait);
        if (pollRestarting(fds, 5, timeout) < 0)
            throwErrno("poll");
        if (fds[4].revents & POLLIN)
            break;
        if (fds[0].revents & POLLIN)
            readEvents();
        if (fds[1].revents & POLLIN)
            m_transfers->collect();
        if (fds[2].revents & (POLLIN | POLLHUP | POLLERR)) {
            takeCommandInput(commands);
            commandsOpen = !m_quit;
        }
        if (fds[3].revents & POLLIN)
            readFarEnd();
        else if (fds[3].revents & (POLLHUP | POLLERR)) {
            m_farEndGone = true; // the module's master closed: nothing to carry any more
            m_say("far end hung up");
        }
        if (fds[3].revents & POLLOUT)
            writeFarEnd();
    }
    unplug();
}

void ChipRunner::readEvents() {
    usb_functionfs_event events[4];
    const ssize_t got = ::read(m_files->control(), events, sizeof events);
    if (got < 0) {
        if (errno == EINTR || errno == EAGAIN)
            return;
        throwErrno("read ep0");
    }
    for (ssize_t i = 0; i < got / static_cast<ssize_t>(sizeof events[0]); ++i) {
        switch (events[i].type) {
        case FUNCTIONFS_ENABLE:
            m_enabled = true;
            m_say("configured");
            break;
        case FUNCTIONFS_DISABLE:
            m_enabled = false;
            break;
        case FUNCTIONFS_SETUP:
            answerSetup(requestOf(events[i].u.setup));
            break;
        default: // bind, unbind, suspend, resume: nothing for the chip to do
            break;
        }
    }
}

void ChipRunner::answerSetup(const ControlRequest& request) {
    const ChipSettings before = m_chip->settings();
    const int ep0 = m_files->control();
    ControlTimer timer;
    // FunctionFS stalls a request when the answer goes the wrong way.
    bool stalled = false;
    if (request.toHost()) {
        const std::optional<std::string> answer = m_chip->read(request);
        if (answer) {
            const std::string data = answer->substr(0, request.length);
            if (::write(ep0, data.data(), data.size()) < 0)
                m_say("control answer failed: " + std::string(std::strerror(errno)) + " " +
                      describeRequest(request));
        } else {
            [[maybe_unused]] const ssize_t n = ::read(ep0, nullptr, 0);
            stalled = true;
        }
    } else if (!m_chip->takes(request)) {
        [[maybe_unused]] const ssize_t n = ::write(ep0, nullptr, 0);
        stalled = true;
    } else {
        std::string data(request.length, '\0');
        const ssize_t got = ::read(ep0, data.data(), data.size());
        if (got < 0) {
            m_say("control data failed: " + std::string(std::strerror(errno)) + " " +
                  describeRequest(request));
            return;
        }
        data.resize(static_cast<std::size_t>(got));
        m_chip->write(request, data);
    }
    if (stalled)
        m_say("stall " + describeRequest(request));
    reportChanges(before);
}

void ChipRunner::reportChanges(const ChipSettings& before) {
    const ChipSettings& now = m_chip->settings();
    if (now.divisor != before.divisor)
        m_say("divisor " + now.divisor);
    if (now.rate != before.rate && now.rate > 0) {
        m_say("rate " + std::to_string(now.rate));
        if (!m_farEndGone)
            m_farEnd.setRate(now.rate);
    }
    if (now.dtr != before.dtr || now.rts != before.rts)
        m_say("lines dtr=" + std::to_string(now.dtr) + " rts=" + std::to_string(now.rts));
}

// Every request the host has seen answered was taken before this command was read
// (one loop does both), so the state is what the host set up to the moment it asked.
void ChipRunner::sayState() {
    const ChipSettings& now = m_chip->settings();
    m_say("state rate=" + std::to_string(now.rate) + " dtr=" + std::to_string(now.dtr) +
          " rts=" + std::to_string(now.rts));
}

void ChipRunner::takeCommandInput(int commands) {
    char chunk[256];
    const ssize_t got = ::read(commands, chunk, sizeof chunk);
    if (got < 0 && (errno == EINTR || errno == EAGAIN))
        return;
    if (got <= 0) { // the end of the commands is the end of the chip
        m_quit = true;
        return;
    }
    m_commandLine.append(chunk, static_cast<std::size_t>(got));
    for (std::size_t end; !m_quit && (end = m_commandLine.find('\n')) != std::string::npos;) {
        const std::string line = m_commandLine.substr(0, end);
        m_commandLine.erase(0, end + 1);
        m_quit = !command(line);
    }
}

bool ChipRunner::command(const std::string& line) {
    if (line == "quit")
        return false;
    if (line == "unplug")
        unplug();
    else if (line == "plug")
        plug();
    else if (line == "state")
        sayState();
    else
        m_say("unknown command \"" + line + "\" (unplug, plug, state, quit)");
    return true;
}

void ChipRunner::plug() {
    if (m_gadget.bound())
        return;
    m_gadget.bind(m_udc);
    m_say("bound");
}

// The chip loses its power: what it held goes with it.
void ChipRunner::unplug() {
    if (!m_gadget.bound())
        return;
    m_gadget.unbind();
    m_transfers->cancelAll();
    m_enabled = false;
    m_inPending = m_outPending = false;
    m_held.clear();
    m_toFarEnd.clear();
    m_chip->setOutputWaiting(0);
    m_say("unbound");
}

void ChipRunner::readFarEnd() {
    char chunk[4096];
    const ssize_t got = m_farEnd.read(chunk, sizeof chunk);
    if (got < 0) {
        if (errno == EAGAIN || errno == EINTR)
            return;
        m_farEndGone = true;
        m_say("far end hung up");
        return;
    }
    // The chip's FIFO holds so much beyond the packet it has ready for the host.
    const std::size_t limit = m_chip->identity().receiveBuffer + (m_inPending ? m_inSize : 0);
    const std::size_t room = limit - std::min(m_held.size(), limit);
    const std::size_t kept = std::min(room, static_cast<std::size_t>(got));
    m_held.append(chunk, kept);
    if (kept < static_cast<std::size_t>(got))
        m_say("overrun " + std::to_string(static_cast<std::size_t>(got) - kept));
}

void ChipRunner::writeFarEnd() {
    if (m_farEnd.untilWritable().count() > 0)
        return; // the poll comes back when the line has room
    const ssize_t written = m_farEnd.write(m_toFarEnd.data(), m_toFarEnd.size());
    if (written > 0)
        m_toFarEnd.erase(0, static_cast<std::size_t>(written));
    else if (written < 0 && errno != EAGAIN && errno != EINTR) {
        m_farEndGone = true;
        m_toFarEnd.clear();
        m_say("far end hung up");
    }
    m_chip->setOutputWaiting(m_toFarEnd.size());
}

void ChipRunner::startTransfers() {
    if (!m_enabled)
        return;
    const int out = m_files->endpoint(ChipEndpoint::Kind::BulkOut);
    // A packet at a time, while the chip's transmit FIFO (a packet here) has room: what
    // the host writes faster than the line sends waits in the host's driver.
    const std::size_t packet = std::min<std::size_t>(
        m_outBuffer.size(), m_files->maxPacketSize(ChipEndpoint::Kind::BulkOut));
    if (!m_outPending && m_toFarEnd.size() < packet) {
        m_outPending = m_transfers->read(out, m_outBuffer.data(), packet, [this](long long result) {
            m_outPending = false;
            if (result > 0) {
                m_toFarEnd.append(m_outBuffer.data(), static_cast<std::size_t>(result));
                writeFarEnd();
            } else if (result < 0 && m_enabled) {
                m_retry = true;
            }
        });
        m_retry = m_retry || !m_outPending;
    }
    const int in = m_files->endpoint(ChipEndpoint::Kind::BulkIn);
    if (!m_inPending && !m_held.empty()) {
        // One packet at a time: a short packet ends the host's read, so what the
        // chip has goes up as soon as the host asks.
        m_inSize = std::min<std::size_t>(m_held.size(),
                                         m_files->maxPacketSize(ChipEndpoint::Kind::BulkIn));
        std::copy_n(m_held.begin(), m_inSize, m_inBuffer.begin());
        m_inPending = m_transfers->write(in, m_inBuffer.data(), m_inSize, [this](long long result) {
            m_inPending = false;
            if (result > 0)
                m_held.erase(0, static_cast<std::size_t>(result));
            else if (m_enabled)
                m_retry = true;
        });
        m_retry = m_retry || !m_inPending;
    }
}
