// SPDX-License-Identifier: GPL-3.0-or-later
// The link core's backend on Windows: the Win32 communications API over a handle
// opened for overlapped I/O, so that a read waiting on the watch thread never holds
// up a write or a queue query from the user-interface thread.
//
// The watch waits on a one-byte overlapped read into a hold byte, together with a
// wake event. The read's time-outs are set so that it waits until one byte arrives
// (or a long constant passes), while a read of bytes already queued returns at
// once; reads of the user-interface thread only ever ask for what is queued.
// WaitCommEvent is not used: not every driver (nor every emulation) reports receive
// events on it reliably, while a pending read is what every serial driver completes.
#include "Deadline.h"
#include "OwnCloses.h"
#include "SerialDevice.h"

#include "WideText.h"

#include <algorithm>
#include <climits>
#include <mutex>
#include <thread>

#include <windows.h>

namespace {

// A read that waits for the first byte gives up after this long and is started
// again: no event is lost, it only bounds how long one read stays in the driver.
constexpr DWORD firstByteWaitMs = 1000;
// Bytes already queued: their read completes at once; this only bounds the wait for
// a driver that is slow to say so.
constexpr DWORD queuedReadWaitMs = 1000;

DeviceStatus lastError() {
    return DeviceStatus::failure(static_cast<int>(GetLastError()));
}

// One overlapped operation: every call on the handle has its own.
class Overlapped {
public:
    Overlapped() : m_event(CreateEventW(nullptr, TRUE, FALSE, nullptr)) { m_ov.hEvent = m_event; }
    ~Overlapped() {
        if (m_event)
            CloseHandle(m_event);
    }
    Overlapped(const Overlapped&) = delete;
    Overlapped& operator=(const Overlapped&) = delete;

    bool valid() const { return m_event != nullptr; }
    OVERLAPPED* get() {
        const HANDLE event = m_ov.hEvent;
        m_ov = OVERLAPPED{};
        m_ov.hEvent = event;
        return &m_ov;
    }
    OVERLAPPED* current() { return &m_ov; }
    HANDLE event() const { return m_event; }

private:
    HANDLE m_event;
    OVERLAPPED m_ov{};
};

// Waits up to `waitMs` for an overlapped call that went pending; cancels it when the
// time is up. `transferred` is what it moved, also when it failed or was cancelled.
DWORD finishOverlapped(HANDLE handle, Overlapped& op, DWORD waitMs, DWORD& transferred) {
    if (WaitForSingleObject(op.event(), waitMs) != WAIT_OBJECT_0)
        CancelIoEx(handle, op.current());
    transferred = 0;
    if (GetOverlappedResult(handle, op.current(), &transferred, TRUE))
        return ERROR_SUCCESS;
    return GetLastError();
}

// The end of a ReadFile or WriteFile on `op` whose return value is `started`, called
// right after it: at once when the call completed there, else after up to `waitMs`
// (cancelled then). `transferred` is what it moved, also when it failed.
DWORD settleOverlapped(HANDLE handle, Overlapped& op, BOOL started, DWORD waitMs,
                       DWORD& transferred) {
    transferred = 0;
    if (started) {
        GetOverlappedResult(handle, op.current(), &transferred, FALSE);
        return ERROR_SUCCESS;
    }
    const DWORD error = GetLastError();
    if (error != ERROR_IO_PENDING)
        return error;
    return finishOverlapped(handle, op, waitMs, transferred);
}

class WindowsSerialDevice final : public SerialDevice {
public:
    ~WindowsSerialDevice() override { close(); }

    DeviceStatus open(const std::string& path) override {
        DWORD error = ERROR_SUCCESS;
        m_handle = openPort(path, error);
        if (m_handle == INVALID_HANDLE_VALUE)
            return DeviceStatus::failure(static_cast<int>(error));
        m_path = path;
        m_wake = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        if (!m_wake || !m_watchRead.valid() || !m_read.valid() || !m_write.valid()) {
            const DeviceStatus status = lastError();
            close();
            return status;
        }
        return DeviceStatus::success();
    }

    DeviceStatus setupQueues(std::size_t inputSize, std::size_t outputSize) override {
        if (inputSize == 0 || outputSize == 0 || inputSize > UINT_MAX || outputSize > UINT_MAX)
            return DeviceStatus::failure(ERROR_INVALID_PARAMETER);
        if (!SetupComm(m_handle, static_cast<DWORD>(inputSize), static_cast<DWORD>(outputSize)))
            return lastError();
        return DeviceStatus::success();
    }

    DeviceStatus applyLineSettings(int baudRate) override {
        if (baudRate <= 0)
            return DeviceStatus::failure(ERROR_INVALID_PARAMETER);
        DCB line{};
        line.DCBlength = sizeof line;
        // Every field that matters is set below, so a line whose present state the
        // driver can't describe (a rate it has no name for) is set all the same.
        if (!GetCommState(m_handle, &line)) {
            line = DCB{};
            line.DCBlength = sizeof line;
        }
        line.BaudRate = static_cast<DWORD>(baudRate);
        line.ByteSize = 8;
        line.Parity = NOPARITY;
        line.StopBits = ONESTOPBIT;
        line.fBinary = TRUE;
        line.fParity = FALSE;
        line.fOutxCtsFlow = FALSE;
        line.fOutxDsrFlow = FALSE;
        line.fDtrControl = DTR_CONTROL_DISABLE;
        line.fDsrSensitivity = FALSE;
        line.fTXContinueOnXoff = TRUE;
        line.fOutX = FALSE;
        line.fInX = FALSE;
        line.fErrorChar = FALSE;
        line.fNull = FALSE;
        line.fRtsControl = RTS_CONTROL_DISABLE;
        line.fAbortOnError = FALSE;
        // Unused without XON/XOFF, but a driver refuses equal characters.
        line.XonChar = 0x11;
        line.XoffChar = 0x13;
        line.XonLim = 256;
        line.XoffLim = 256;
        if (!SetCommState(m_handle, &line))
            return lastError();
        return DeviceStatus::success();
    }

    DeviceStatus applyTimeouts() override {
        // MAXDWORD, MAXDWORD and a constant: a read returns at once with the bytes
        // already queued, and with none queued waits for the first one.
        COMMTIMEOUTS timeouts{};
        timeouts.ReadIntervalTimeout = MAXDWORD;
        timeouts.ReadTotalTimeoutMultiplier = MAXDWORD;
        timeouts.ReadTotalTimeoutConstant = firstByteWaitMs;
        timeouts.WriteTotalTimeoutMultiplier = 100;
        timeouts.WriteTotalTimeoutConstant = 1000;
        if (!SetCommTimeouts(m_handle, &timeouts))
            return lastError();
        return DeviceStatus::success();
    }

    DeviceStatus write(std::string_view bytes, std::chrono::steady_clock::time_point deadline,
                       std::size_t& written) override {
        written = 0;
        while (written < bytes.size()) {
            const DWORD asked =
                static_cast<DWORD>(std::min<std::size_t>(bytes.size() - written, INT_MAX));
            const DWORD waitMs = millisecondsUntil<DWORD>(deadline, INFINITE - 1);
            DWORD done = 0;
            const BOOL started =
                WriteFile(m_handle, bytes.data() + written, asked, nullptr, m_write.get());
            const DWORD error = settleOverlapped(m_handle, m_write, started, waitMs, done);
            written += done;
            if (error == ERROR_OPERATION_ABORTED)
                return DeviceStatus::failure(ERROR_TIMEOUT); // cancelled at the deadline
            if (error != ERROR_SUCCESS)
                return DeviceStatus::failure(static_cast<int>(error));
            // The driver's own write time-out completes the call with fewer bytes.
            if (written < bytes.size() &&
                (done < asked || std::chrono::steady_clock::now() >= deadline))
                return DeviceStatus::failure(ERROR_TIMEOUT);
        }
        return DeviceStatus::success();
    }

    DeviceStatus bytesWaiting(int& count) override {
        const std::lock_guard lock(m_mutex);
        count = 0;
        DWORD queued = 0;
        if (const DeviceStatus status = queryQueues(&queued, nullptr); !status.ok)
            return status;
        const unsigned long long total = queued + (m_holdValid ? 1u : 0u);
        count = total > INT_MAX ? INT_MAX : static_cast<int>(total);
        return DeviceStatus::success();
    }

    DeviceStatus read(char* buffer, std::size_t size, std::size_t& got) override {
        const std::lock_guard lock(m_mutex);
        got = 0;
        if (size == 0)
            return DeviceStatus::success();
        // A byte still on its way into the hold comes before anything queued.
        if (m_watchReadPending)
            finishWatchRead(true);
        if (m_holdValid) {
            buffer[got++] = m_hold;
            m_holdValid = false;
        }
        DWORD queued = 0;
        if (const DeviceStatus status = queryQueues(&queued, nullptr); !status.ok)
            return status;
        const DWORD asked = static_cast<DWORD>(std::min<std::size_t>(
            {size - got, static_cast<std::size_t>(queued), static_cast<std::size_t>(INT_MAX)}));
        if (asked == 0)
            return DeviceStatus::success();
        DWORD done = 0;
        const BOOL started = ReadFile(m_handle, buffer + got, asked, nullptr, m_read.get());
        const DWORD error = settleOverlapped(m_handle, m_read, started, queuedReadWaitMs, done);
        got += done;
        if (error != ERROR_SUCCESS && error != ERROR_OPERATION_ABORTED)
            return DeviceStatus::failure(static_cast<int>(error));
        return DeviceStatus::success();
    }

    DeviceStatus purgeInput() override {
        const std::lock_guard lock(m_mutex);
        m_holdValid = false;
        if (!PurgeComm(m_handle, PURGE_RXCLEAR))
            return lastError();
        return DeviceStatus::success();
    }

    DeviceStatus bytesQueuedForOutput(int& count) override {
        DWORD queued = 0;
        const DeviceStatus status = queryQueues(nullptr, &queued);
        count = static_cast<int>(std::min<DWORD>(queued, INT_MAX));
        return status;
    }

    void discardOutput() override { PurgeComm(m_handle, PURGE_TXABORT | PURGE_TXCLEAR); }

    DeviceEvent waitForEvent(bool watchReceive,
                             std::optional<std::chrono::milliseconds> timeout) override {
        using Kind = DeviceEvent::Kind;
        const DWORD waitMs =
            timeout ? static_cast<DWORD>(std::clamp<long long>(timeout->count(), 0, INFINITE - 1))
                    : INFINITE;
        if (!watchReceive) {
            const DWORD woken = WaitForSingleObject(m_wake, waitMs);
            if (woken == WAIT_OBJECT_0)
                return {Kind::Woken, 0};
            if (woken == WAIT_TIMEOUT)
                return {Kind::TimedOut, 0};
            return {Kind::Failed, static_cast<int>(GetLastError())};
        }
        for (;;) {
            {
                const std::lock_guard lock(m_mutex);
                if (WaitForSingleObject(m_wake, 0) == WAIT_OBJECT_0)
                    return {Kind::Woken, 0};
                if (m_holdValid)
                    return {Kind::Received, 0};
                DWORD queued = 0;
                // A device that can't be asked is gone; the read that follows the
                // hang-up reports the system's error.
                if (!queryQueues(&queued, nullptr).ok)
                    return {Kind::HungUp, 0};
                if (queued > 0)
                    return {Kind::Received, 0};
                if (const std::optional<DeviceEvent> done = startWatchRead())
                    return *done;
                if (!m_watchReadPending)
                    continue; // completed empty: the first-byte wait ran out
            }
            const HANDLE handles[2] = {m_wake, m_watchRead.event()};
            const DWORD signalled = WaitForMultipleObjects(2, handles, FALSE, waitMs);
            const std::lock_guard lock(m_mutex);
            if (signalled == WAIT_FAILED) {
                const int error = static_cast<int>(GetLastError());
                if (m_watchReadPending)
                    finishWatchRead(true);
                return {Kind::Failed, error};
            }
            if (!m_watchReadPending) {
                // The user-interface thread took the read over (and its byte).
                if (signalled == WAIT_OBJECT_0)
                    return {Kind::Woken, 0};
                continue;
            }
            const bool cancel = signalled != WAIT_OBJECT_0 + 1;
            const DWORD error = finishWatchRead(cancel);
            if (signalled == WAIT_OBJECT_0)
                return {Kind::Woken, 0};
            if (m_holdValid)
                return {Kind::Received, 0};
            if (signalled == WAIT_TIMEOUT)
                return {Kind::TimedOut, 0};
            if (error != ERROR_SUCCESS)
                return {Kind::HungUp, 0};
            // Completed empty: the first-byte wait ran out; wait again.
        }
    }

    void wake() override { SetEvent(m_wake); }

    void close() override {
        if (m_handle != INVALID_HANDLE_VALUE) {
            {
                // A pending read would be broken by the close; end it first.
                const std::lock_guard lock(m_mutex);
                if (m_watchReadPending)
                    finishWatchRead(true);
            }
            CloseHandle(m_handle);
            ownCloses().closed(m_path, OwnCloses::Clock::now());
        }
        if (m_wake)
            CloseHandle(m_wake);
        m_handle = INVALID_HANDLE_VALUE;
        m_wake = nullptr;
        m_holdValid = false;
    }

private:
    // The port, tried again while its driver may still be closing it after this
    // program's own close; `error` says why when it can't be opened.
    static HANDLE openPort(const std::string& path, DWORD& error) {
        const std::wstring device = toWide(path);
        const auto create = [&] {
            const HANDLE handle =
                CreateFileW(device.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                            FILE_FLAG_OVERLAPPED, nullptr);
            error = handle == INVALID_HANDLE_VALUE ? GetLastError() : ERROR_SUCCESS;
            return handle;
        };
        HANDLE handle = create();
        if (error != ERROR_ACCESS_DENIED)
            return handle;
        const auto until = ownCloses().retryUntil(path, OwnCloses::Clock::now());
        while (until && error == ERROR_ACCESS_DENIED && OwnCloses::Clock::now() < *until) {
            Sleep(static_cast<DWORD>(OwnCloses::kRetryEvery.count()));
            handle = create();
        }
        return handle;
    }

    DeviceStatus queryQueues(DWORD* inQueue, DWORD* outQueue) {
        DWORD errors = 0;
        COMSTAT state{};
        if (!ClearCommError(m_handle, &errors, &state))
            return lastError();
        if (inQueue)
            *inQueue = state.cbInQue;
        if (outQueue)
            *outQueue = state.cbOutQue;
        return DeviceStatus::success();
    }

    // Starts the one-byte read the watch waits on (m_mutex held). Returns the event
    // when the read settled at once.
    std::optional<DeviceEvent> startWatchRead() {
        using Kind = DeviceEvent::Kind;
        if (ReadFile(m_handle, &m_hold, 1, nullptr, m_watchRead.get())) {
            DWORD done = 0;
            GetOverlappedResult(m_handle, m_watchRead.current(), &done, FALSE);
            m_holdValid = done == 1;
            if (m_holdValid)
                return DeviceEvent{Kind::Received, 0};
            return std::nullopt;
        }
        if (GetLastError() == ERROR_IO_PENDING) {
            m_watchReadPending = true;
            return std::nullopt;
        }
        return DeviceEvent{Kind::HungUp, 0};
    }

    // Ends the watch's pending read (m_mutex held), cancelling it first if asked, and
    // keeps a byte it brought: a read can complete with its byte even as it is
    // cancelled. Returns the read's error: ERROR_SUCCESS, or ERROR_OPERATION_ABORTED
    // when the cancel ended it.
    DWORD finishWatchRead(bool cancel) {
        if (cancel)
            CancelIoEx(m_handle, m_watchRead.current());
        DWORD done = 0;
        const BOOL ok = GetOverlappedResult(m_handle, m_watchRead.current(), &done, TRUE);
        const DWORD error = ok ? ERROR_SUCCESS : GetLastError();
        m_watchReadPending = false;
        if (done == 1)
            m_holdValid = true;
        if (cancel && error == ERROR_OPERATION_ABORTED)
            return ERROR_SUCCESS;
        return error;
    }

    HANDLE m_handle = INVALID_HANDLE_VALUE;
    std::string m_path;      // what the handle was opened as
    HANDLE m_wake = nullptr; // manual reset: once set, every later wait ends at once
    Overlapped m_watchRead;
    Overlapped m_read;
    Overlapped m_write;

    // The hold byte and the watch's read, shared by the watch thread and the
    // user-interface thread.
    std::mutex m_mutex;
    char m_hold = 0;
    bool m_holdValid = false;
    bool m_watchReadPending = false;
};

} // namespace

std::unique_ptr<SerialDevice> createSerialDevice() {
    return std::make_unique<WindowsSerialDevice>();
}

// A port name is a device name in the "\\.\" namespace ("COM1" -> "\\.\COM1", which
// also reaches COM10 and above); a name that already starts with "\\" is a path as
// it stands.
std::string serialDevicePath(const std::string& portName) {
    if (portName.starts_with("\\\\"))
        return portName;
    return "\\\\.\\" + portName;
}
