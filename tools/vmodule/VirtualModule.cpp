// SPDX-License-Identifier: GPL-3.0-or-later
#include "VirtualModule.h"

#include "BackgroundSender.h"
#include "CommandFraming.h"
#include "Deadline.h"
#include "GuardTime.h"
#include "LineWriter.h"
#include "ModuleFirmware.h"
#include "ModuleSetup.h"
#include "ModuleTerminal.h"
#include "PatternStream.h"
#include "PollRestarting.h"
#include "PosixPortList.h"
#include "ReplySender.h"
#include "RuntimeLink.h"
#include "Wakeup.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <utility>

#include <poll.h>

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// A closed port is looked at again this often: rarely when inotify reports opens (in
// case one is missed), often when it can't.
constexpr int kClosedRecheckWithInotifyMs = 250;
// Used when openNotices() is negative; see the choice in readLoop.
constexpr int kClosedRecheckMs = 20;

} // namespace

// Members are built in declaration order, and later members depend on earlier ones. m_line needs
// m_terminal, m_stop and m_moduleRate; m_replies needs m_line and m_options; m_firmware needs
// m_options. The reader thread is declared last and started last.
struct VirtualModule::Impl {
    explicit Impl(Options o);
    ~Impl();

    bool hostHasOpen() const { return m_terminal.hostHasOpen(); }
    int hostRate() const { return m_terminal.hostRate(); }
    void send(std::string_view bytes);
    void readLoop();
    void finishCommand(const CommandFraming::Command& command);
    void answer(const ModuleProtocol::Reply& reply);
    void sendPieces(const std::string& bytes, std::size_t pieceSize, milliseconds pause,
                    const Wakeup& cancel);
    void shutDown();
    // moduleRate 0: the module's rate now.
    void reportEvent(Event::Kind kind, std::string bytes = {}, bool understood = true,
                     int moduleRate = 0, bool lost = false) const;

    Options m_options;
    ModuleTerminal m_terminal;
    RuntimeLink m_link;
    // Set only by hangUp. Once set, send, sendInPieces and startStream throw std::logic_error.
    bool m_hungUp = false;
    std::atomic<int> m_moduleRate;
    Wakeup m_stop;
    LineWriter m_line{m_terminal, m_stop, m_moduleRate};
    ReplySender m_replies{m_line, m_stop, m_moduleRate, m_options.replyPieceSize,
                          m_options.replyPause};

    // Guards m_received and m_commands. m_changed is notified after every change to them, which
    // wakes the waitFor calls.
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::string m_received;
    std::vector<std::string> m_commands;
    ModuleFirmware m_firmware{m_options};
    GuardTime m_guard{m_options.guardTime}; // the reader thread's

    // Background threads for startStream and sendInPieces. Both are finished before the terminal
    // closes.
    BackgroundSender m_stream;
    std::atomic<std::size_t> m_streamed{0};
    BackgroundSender m_pieces;

    std::thread m_reader;
};

// Order of steps: check the options, open the terminal at the start rate, register the link to its
// device, hold the bytes meant for the host, then start the reader. If the hold throws, the link
// already made is removed by its destructor, and the reader has not yet started.
VirtualModule::Impl::Impl(Options o)
    : m_options(checkedOptions(std::move(o))), m_terminal(m_options.moduleBaudRate),
      m_moduleRate(m_options.moduleBaudRate) {
    if (!m_options.linkName.empty()) {
        const std::string folder =
            m_options.runtimeDir.empty() ? userSerialRuntimeDir() : m_options.runtimeDir;
        m_link = RuntimeLink(folder, m_options.linkName, m_terminal.devicePath());
    }
    if (m_line.hold(m_options.heldForHost) < m_options.heldForHost.size()) {
        throw std::runtime_error("The terminal took only part of what it was to hold");
    }
    m_reader = std::thread([this] { readLoop(); });
}

// The piece and stream senders are finished before shutDown closes the terminal they write to.
VirtualModule::Impl::~Impl() {
    m_pieces.finish(true);
    m_stream.finish(true);
    shutDown();
}

// The stop is signalled first because its fd is in the reader's poll set, which is what wakes the
// reader to return. The terminal is closed only after the join, so the reader never polls a closed
// master.
void VirtualModule::Impl::shutDown() {
    m_stop.signal();
    if (m_reader.joinable()) {
        m_reader.join();
    }
    m_line.closeTerminal();
}

// Waits up to kSendTimeout. A short write counts as an error only while the host still has the
// port open.
void VirtualModule::Impl::send(std::string_view bytes) {
    if (m_hungUp) {
        throw std::logic_error("The virtual module has hung up");
    }
    const std::size_t written =
        m_line.write(m_line.onLine(bytes), nullptr, Clock::now() + LineWriter::kSendTimeout);
    if (written < bytes.size() && hostHasOpen()) {
        throw std::runtime_error("The host took only " + std::to_string(written) + " of " +
                                 std::to_string(bytes.size()) + " bytes");
    }
}

void VirtualModule::Impl::readLoop() {
    bool hostOpen = false;
    CommandFraming framing(m_options.quietGap);
    for (;;) {
        const bool open = hostHasOpen();
        if (open != hostOpen) {
            hostOpen = open;
            reportEvent(open ? Event::Kind::HostOpened : Event::Kind::HostClosed);
        }
        // ratesAgree is read before the bytes are taken and is passed to the framing with them.
        // Every byte read goes into m_received, whether or not it turns into a command.
        const auto takeWaiting = [&] {
            const bool sameRate = m_line.ratesAgree();
            std::string chunk = m_terminal.readWaiting();
            if (chunk.empty())
                return;
            framing.take(chunk, sameRate, Clock::now());
            {
                std::lock_guard lock(m_mutex);
                m_received += chunk;
            }
            m_changed.notify_all();
        };
        // A host that wrote and closed again since the last look has still sent those
        // bytes; they wait in the terminal even while no one holds the slave open.
        if (!open)
            takeWaiting();
        // A pending framing deadline comes first. For example, if a quiet gap ends 40 ms from now,
        // poll waits about 40 ms, so the command is finished on time.
        int timeoutMs = -1; // while open, a close shows as POLLHUP on the master
        if (const auto due = framing.dueAt()) {
            timeoutMs = millisecondsUntil(*due, INT_MAX);
        } else if (!open) {
            // A closed slave keeps the master hung up: it can't be waited on, inotify can.
            timeoutMs =
                m_terminal.openNotices() >= 0 ? kClosedRecheckWithInotifyMs : kClosedRecheckMs;
        }
        // poll ignores entries whose fd is negative. That covers the master while the port is
        // closed, and openNotices() when inotify is not available.
        pollfd fds[3] = {{m_stop.fd(), POLLIN, 0},
                         {m_terminal.openNotices(), POLLIN, 0},
                         {open ? m_terminal.master() : -1, POLLIN, 0}};
        // A poll failure or a signalled stop ends the reader thread.
        if (pollRestarting(fds, 3, timeoutMs) < 0 || fds[0].revents != 0) {
            return;
        }
        if ((fds[1].revents & POLLIN) != 0) {
            m_terminal.discardOpenNotices();
        }
        if (fds[2].revents != 0)
            takeWaiting();
        // Checked on every wake-up, including a timeout with no new bytes, which is how a quiet
        // gap ends a command.
        if (auto command = framing.finished(Clock::now()))
            finishCommand(*command);
    }
}

// The command is recorded before the guard check, so commands() and waitForCommandCount also count
// a command that is lost.
void VirtualModule::Impl::finishCommand(const CommandFraming::Command& command) {
    {
        std::lock_guard lock(m_mutex);
        m_commands.push_back(command.bytes);
    }
    m_changed.notify_all();
    // A lost command is reported with `lost` set and gets no firmware handling and no reply.
    if (m_guard.loses(command.firstByteAt)) {
        reportEvent(Event::Kind::Command, command.bytes, command.understood, 0, true);
        return;
    }
    reportEvent(Event::Kind::Command, command.bytes, command.understood);
    // One command can yield several (line, reply) pairs. Each reply is fully sent, and any new
    // rate takes hold, before the next pair is handled.
    for (const auto& [line, reply] :
         m_firmware.take(command.bytes, command.understood, m_moduleRate.load())) {
        if (!line.empty())
            reportEvent(Event::Kind::Line, line);
        if (reply)
            answer(*reply);
    }
}

// The guard time counts from the last piece's write. If the send was stopped, it counts from now.
void VirtualModule::Impl::answer(const ModuleProtocol::Reply& reply) {
    auto sent = m_replies.send(reply);
    m_guard.replyEnded(sent ? sent->lastPieceAt : Clock::now());
    if (sent)
        reportEvent(Event::Kind::Reply, std::move(sent->text), true, sent->rate);
}

// The event is built only when a handler is set. A `moduleRate` of 0 is replaced by the current
// rate.
void VirtualModule::Impl::reportEvent(Event::Kind kind, std::string bytes, bool understood,
                                      int moduleRate, bool lost) const {
    if (m_options.onEvent) {
        m_options.onEvent(Event{kind, std::move(bytes), understood, hostRate(),
                                moduleRate != 0 ? moduleRate : m_moduleRate.load(), lost});
    }
}

// Works like ReplySender::send, but `cancel` is also passed to each write, so it can cut a write
// short and not only a pause.
void VirtualModule::Impl::sendPieces(const std::string& bytes, std::size_t pieceSize,
                                     milliseconds pause, const Wakeup& cancel) {
    for (std::size_t at = 0; at < bytes.size(); at += pieceSize) {
        if (at != 0 && cancel.sleepFor(static_cast<int>(pause.count()))) {
            return;
        }
        m_line.write(m_line.onLine(std::string_view(bytes).substr(at, pieceSize)), &cancel,
                     Clock::now() + LineWriter::kSendTimeout);
    }
}

VirtualModule::VirtualModule() : VirtualModule(Options{}) {}

VirtualModule::VirtualModule(Options options)
    : m_impl(std::make_unique<Impl>(std::move(options))) {}

VirtualModule::~VirtualModule() = default;

const std::string& VirtualModule::devicePath() const {
    return m_impl->m_terminal.devicePath();
}

const std::string& VirtualModule::linkPath() const {
    return m_impl->m_link.path();
}

std::string VirtualModule::received() const {
    std::lock_guard lock(m_impl->m_mutex);
    return m_impl->m_received;
}

std::vector<std::string> VirtualModule::commands() const {
    std::lock_guard lock(m_impl->m_mutex);
    return m_impl->m_commands;
}

void VirtualModule::clearReceived() {
    std::lock_guard lock(m_impl->m_mutex);
    m_impl->m_received.clear();
    m_impl->m_commands.clear();
}

// The predicate is checked before any wait, so text that has already arrived returns true at once.
// The result is false only if the text is still missing at timeout.
bool VirtualModule::waitForReceived(std::string_view expected, milliseconds timeout) const {
    std::unique_lock lock(m_impl->m_mutex);
    return m_impl->m_changed.wait_for(
        lock, timeout, [&] { return m_impl->m_received.find(expected) != std::string::npos; });
}

bool VirtualModule::waitForCommandCount(std::size_t count, milliseconds timeout) const {
    std::unique_lock lock(m_impl->m_mutex);
    return m_impl->m_changed.wait_for(lock, timeout,
                                      [&] { return m_impl->m_commands.size() >= count; });
}

void VirtualModule::send(std::string_view bytes) {
    m_impl->send(bytes);
}

// A piece size of 0 would never move `at` forward in sendPieces.
void VirtualModule::sendInPieces(std::string_view bytes, std::size_t pieceSize,
                                 milliseconds pause) {
    if (pieceSize == 0) {
        throw std::invalid_argument("The piece size must be positive");
    }
    if (m_impl->m_hungUp) {
        throw std::logic_error("The virtual module has hung up");
    }
    m_impl->m_pieces.finish(false);
    m_impl->m_pieces.start(
        [impl = m_impl.get(), bytes = std::string(bytes), pieceSize, pause](const Wakeup& cancel) {
            impl->sendPieces(bytes, pieceSize, pause, cancel);
        });
}

void VirtualModule::startStream(std::string pattern, std::size_t totalBytes) {
    // run picks bytes modulo the pattern size, which must not be 0.
    if (pattern.empty()) {
        throw std::invalid_argument("The stream pattern must not be empty");
    }
    if (m_impl->m_hungUp) {
        throw std::logic_error("The virtual module has hung up");
    }
    m_impl->m_stream.finish(true);
    // Reset only after the old stream has finished, so it can't add to the new count.
    m_impl->m_streamed = 0;
    m_impl->m_stream.start(
        [impl = m_impl.get(), pattern = std::move(pattern), totalBytes](const Wakeup& stop) {
            PatternStream{impl->m_line, impl->m_terminal, impl->m_options.streamAtLineRate,
                          impl->m_streamed}
                .run(pattern, totalBytes, stop);
        });
}

void VirtualModule::stopStream() {
    m_impl->m_stream.finish(true);
}

std::size_t VirtualModule::streamedBytes() const {
    return m_impl->m_streamed.load();
}

// Calling it again does nothing. Senders and reader are stopped before the terminal closes. The
// link is then removed, and the port drops out of the port list.
void VirtualModule::hangUp() {
    if (m_impl->m_hungUp) {
        return;
    }
    m_impl->m_pieces.finish(true);
    m_impl->m_stream.finish(true);
    m_impl->shutDown();
    m_impl->m_link.remove();
    m_impl->m_hungUp = true;
}

bool VirtualModule::hostHasOpen() const {
    return m_impl->hostHasOpen();
}

// Checks every 5 ms until the state matches. A state that already matches returns true at once,
// even with a timeout of 0.
bool VirtualModule::waitForHostOpen(bool open, milliseconds timeout) const {
    const auto deadline = Clock::now() + timeout;
    while (m_impl->hostHasOpen() != open) {
        if (Clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(milliseconds(5));
    }
    return true;
}

int VirtualModule::hostBaudRate() const {
    return m_impl->hostRate();
}

int VirtualModule::moduleBaudRate() const {
    return m_impl->m_moduleRate.load();
}

// The firmware decides the rate after a power cycle from the current one. For okplus that is the
// rate AT+BAUD stored.
int VirtualModule::powerCycle() {
    const int rate = m_impl->m_firmware.rateAfterPowerCycle(m_impl->m_moduleRate.load());
    m_impl->m_moduleRate = rate;
    return rate;
}

ModuleState VirtualModule::state() const {
    return m_impl->m_firmware.state();
}

std::string VirtualModule::name() const {
    return state().name;
}

std::string VirtualModule::pin() const {
    return state().pin;
}

// The plain set stores no rate of its own; a baud command changes the running rate at once, so the
// stored rate is the running one.
int VirtualModule::storedBaudRate() const {
    if (m_impl->m_options.commandSet == CommandSet::Plain)
        return moduleBaudRate();
    return state().storedRate;
}
