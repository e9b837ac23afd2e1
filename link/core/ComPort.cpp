// SPDX-License-Identifier: GPL-3.0-or-later
#include "ComPort.h"

#include "ComWatch.h"
#include "LineText.h"
#include "OperationTexts.h"
#include "SerialDevice.h"

#include <algorithm>
#include <limits>
#include <thread>
#include <utility>

using namespace OperationText;

namespace {
void throwIfFailed(const DeviceStatus& status, const char* operation) {
    if (!status.ok)
        throw EComPort(operation, status.osError);
}
} // namespace

struct TComPort::Watch : ComWatch {
    using ComWatch::ComWatch;
};

TComPort::TComPort() = default;

TComPort::~TComPort() {
    // The owner is going away, so its handlers are not raised, and there is no one
    // left to report a failure of the close to.
    releaseDevice();
    // A handler on the watch thread that closed the port itself may still be on its
    // way out of this object.
    const std::lock_guard guard(m_inlineEvents);
}

void TComPort::setPoster(Poster poster) {
    m_poster = std::move(poster);
}

void TComPort::setPort(const std::string& name) {
    if (name == m_port)
        return;
    m_port = name;
    if (!connected())
        return;
    close();
    open();
}

void TComPort::setBaudRate(TBaudRate rate) {
    if (rate == m_settings.baudRate)
        return;
    m_settings.baudRate = rate;
    if (m_device)
        throwIfFailed(m_device->applyLineSettings(lineBaudRate()), lineSettingsFailed);
}

void TComPort::setCustomBaudRate(int rate) {
    if (rate == m_settings.customBaudRate)
        return;
    m_settings.customBaudRate = rate;
    if (m_device && m_settings.baudRate == TBaudRate::brCustom)
        throwIfFailed(m_device->applyLineSettings(lineBaudRate()), lineSettingsFailed);
}

void TComPort::setSettings(const TComSettings& settings) {
    m_settings = settings;
}

bool TComPort::connected() const {
    return m_device != nullptr;
}

void TComPort::setConnected(bool connected) {
    if (connected)
        open();
    else
        close();
}

void TComPort::open() {
    if (m_device)
        return;
    std::unique_ptr<SerialDevice> device = createSerialDevice();
    const DeviceStatus opened = device->open(serialDevicePath(m_port));
    throwIfFailed(opened, opened.linkStillClosing ? openWhileLinkCloses : openFailed);

    const auto setUp = [&device](const DeviceStatus& status, const char* operation) {
        if (status.ok)
            return;
        device->close();
        throw EComPort(operation, status.osError);
    };
    setUp(device->setupQueues(m_settings.inputQueueSize, m_settings.outputQueueSize), queuesFailed);
    setUp(device->applyLineSettings(lineBaudRate()), lineSettingsFailed);
    setUp(device->applyTimeouts(), timeoutsFailed);

    {
        // An event run on the watch thread (no poster) waits until the port is open.
        const std::lock_guard guard(m_inlineEvents);
        // Started before the port counts as open: if the thread can't start, the
        // device closes with `device` and the port stays closed.
        auto watch =
            std::make_unique<Watch>(*device, eventPoster(), [this](const DeviceEvent& event) {
                return handleWatchEvent(event);
            });
        ++m_openCount;
        m_heldInput.clear();
        m_readFailure.reset();
        m_device = std::move(device);
        m_watch = std::move(watch);
    }
    if (onAfterOpen)
        onAfterOpen();
}

void TComPort::close() {
    if (!m_device)
        return;
    const std::optional<EComPort> failure = releaseDevice();
    if (onAfterClose)
        onAfterClose();
    if (failure)
        throw *failure;
}

std::optional<EComPort> TComPort::releaseDevice() {
    if (!m_device)
        return std::nullopt;
    // No event of this connection starts its work from here on.
    m_watch->requestStop();
    std::unique_ptr<SerialDevice> device;
    std::unique_ptr<Watch> watch;
    std::optional<EComPort> failure;
    {
        const std::lock_guard guard(m_inlineEvents);
        // Closed from here on, also for a handler that looks while the watch stops.
        device = std::move(m_device);
        watch = std::move(m_watch);
        m_heldInput.clear();
        if (const DeviceStatus status = device->purgeInput(); !status.ok)
            failure.emplace(purgeFailed, status.osError);
    }
    watch->stop();
    // Bytes that came in while the watch stopped go too. A failure here is the one above.
    device->purgeInput();
    // No write is in progress here (writes run on this thread), so what is queued for
    // output was reported as written: it may go out within one write time-out. What
    // is left then would hold up the close for the driver's closing wait. Nothing
    // queued: no flush, which on a pseudo-terminal would still drop bytes on their way
    // to the other side.
    if (waitForOutput(*device, std::chrono::steady_clock::now() + m_settings.writeTotalConstant) ==
        OutputSent::NotInTime)
        device->discardOutput();
    device->close();
    return failure;
}

TComPort::Poster TComPort::eventPoster() {
    if (m_poster)
        return m_poster;
    return [this](const Task& task) {
        const std::lock_guard guard(m_inlineEvents);
        try {
            task();
        } catch (...) {
            // There is no user-interface thread to show it on. A receive failure has
            // closed the port and raised onAfterClose already.
        }
    };
}

int TComPort::writeStr(std::u16string_view text) {
    if (!m_device)
        throw EComPort(writeFailed, 0);
    const std::string bytes = textToLineBytes(text);
    if (bytes.empty())
        return 0;
    const auto limit = m_settings.writeTotalConstant +
                       m_settings.writeTotalMultiplier * static_cast<long long>(bytes.size());
    std::size_t written = 0;
    const auto start = std::chrono::steady_clock::now();
    m_outputDeadline = start + limit;
    m_outputOnLineUntil =
        std::max(m_outputOnLineUntil, start) + lineTime(bytes.size(), lineBaudRate());
    throwIfFailed(m_device->write(bytes, m_outputDeadline, written), writeFailed);
    return static_cast<int>(written);
}

TComPort::OutputSent TComPort::awaitOutputSent() {
    if (!m_device)
        return OutputSent::AtOnce;
    const OutputSent sent = waitForOutput(*m_device, m_outputDeadline);
    // An adapter's chip takes the bytes into its FIFO well before they are on the line.
    if (sent != OutputSent::NotInTime)
        std::this_thread::sleep_until(std::min(m_outputOnLineUntil, m_outputDeadline));
    return sent;
}

TComPort::OutputSent TComPort::waitForOutput(SerialDevice& device,
                                             std::chrono::steady_clock::time_point deadline) {
    // Looked at often: a front end takes what arrived before the command left as not
    // its answer, so the moment it left is wanted to within a fraction of a reply's time.
    constexpr std::chrono::microseconds kLookInterval{500};
    OutputSent sent = OutputSent::AtOnce;
    int queued = 0;
    while (device.bytesQueuedForOutput(queued).ok && queued > 0) {
        if (std::chrono::steady_clock::now() >= deadline)
            return OutputSent::NotInTime;
        sent = OutputSent::AfterWaiting;
        std::this_thread::sleep_for(kLookInterval);
    }
    return sent;
}

std::u16string TComPort::readStr(int count) {
    if (!m_device)
        throw EComPort(readFailed, 0);
    if (m_readFailure)
        throw *std::exchange(m_readFailure, std::nullopt);
    if (count <= 0)
        return {};
    const auto wanted = static_cast<std::size_t>(count);
    std::string bytes = m_heldInput.substr(0, wanted);
    m_heldInput.erase(0, bytes.size());
    if (const DeviceStatus status = readWaiting(bytes, wanted - bytes.size()); !status.ok) {
        if (bytes.empty())
            throw EComPort(readFailed, status.osError);
        m_readFailure.emplace(readFailed, status.osError);
    }
    m_bytesRead += bytes.size();
    return lineBytesToText(bytes);
}

DeviceStatus TComPort::readWaiting(std::string& into, std::size_t limit) {
    char buffer[4096];
    while (limit > 0) {
        const std::size_t asked = std::min(sizeof buffer, limit);
        std::size_t got = 0;
        const DeviceStatus status = m_device->read(buffer, asked, got);
        into.append(buffer, got);
        limit -= got;
        if (!status.ok || got < asked)
            return status;
    }
    return DeviceStatus::success();
}

int TComPort::inputCount() {
    if (!m_device)
        throw EComPort(queryFailed, 0);
    int count = 0;
    throwIfFailed(m_device->bytesWaiting(count), queryFailed);
    return count + static_cast<int>(m_heldInput.size());
}

int TComPort::lineBaudRate() const {
    if (m_settings.baudRate == TBaudRate::brCustom)
        return m_settings.customBaudRate;
    return baudRateValue(m_settings.baudRate);
}

std::size_t TComPort::handleWatchEvent(const DeviceEvent& event) {
    const std::uint64_t openNumber = m_openCount;
    try {
        if (event.kind == DeviceEvent::Kind::Failed)
            throw EComPort(readFailed, event.osError);
        const int count =
            event.kind == DeviceEvent::Kind::HungUp ? waitingAfterHangUp() : inputCount();
        if (count <= 0)
            return 0;
        const std::size_t readBefore = m_bytesRead;
        if (onRxChar)
            onRxChar(count);
        if (m_readFailure)
            throw *std::exchange(m_readFailure, std::nullopt);
        if (!m_device || openNumber != m_openCount ||
            m_bytesRead - readBefore >= static_cast<std::size_t>(count))
            return 0;
        int waiting = 0;
        return m_device->bytesWaiting(waiting).ok ? static_cast<std::size_t>(waiting) : 0;
    } catch (const EComPort&) {
        // A receive path that fails would leave a link that looks connected but is
        // dead: close it, say so, and let the poster's caller show the error.
        if (m_device && openNumber == m_openCount) {
            releaseDevice();
            if (onAfterClose)
                onAfterClose();
        }
        throw;
    }
}

int TComPort::waitingAfterHangUp() {
    // The device reports a hang-up: take what it still holds, so that the next
    // hang-up finds it empty and its read failure ends the connection, instead of
    // offering the same unread bytes again and again.
    const std::size_t heldBefore = m_heldInput.size();
    const DeviceStatus status = readWaiting(m_heldInput, std::numeric_limits<std::size_t>::max());
    if (!status.ok && m_heldInput.size() == heldBefore)
        throw EComPort(readFailed, status.osError);
    return static_cast<int>(m_heldInput.size());
}
