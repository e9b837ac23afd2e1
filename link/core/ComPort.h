// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "BaudRate.h"
#include "EComPort.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

// The line settings the port applies. Data bits, parity, stop bits and flow
// control are fixed: 8N1, raw, no flow control of any kind, DTR and RTS off.
struct TComSettings {
    TBaudRate baudRate = TBaudRate::br9600;
    int customBaudRate = 9600;
    std::size_t inputQueueSize = 1024;
    std::size_t outputQueueSize = 1024;
    // A write may take at most writeTotalConstant + writeTotalMultiplier * bytes.
    std::chrono::milliseconds writeTotalConstant{1000};
    std::chrono::milliseconds writeTotalMultiplier{100};
};

class SerialDevice;
struct DeviceEvent;
struct DeviceStatus;

// A serial port with a watch thread.
//
// Every event handler runs on the user-interface thread. The watch thread hands
// each event over through the poster the application injects (a non-blocking
// "run this on the UI thread soon") and then waits until the handler has run or
// the port is closing. Closing therefore never waits on the UI thread, and once
// setConnected(false) has returned no handler of the old connection runs.
//
// Every failure raises EComPort with the operation's text and the OS error number.
class TComPort {
public:
    using Task = std::function<void()>;
    using Poster = std::function<void(Task)>;

    TComPort();
    ~TComPort(); // closes the port; never throws and raises no handler
    TComPort(const TComPort&) = delete;
    TComPort& operator=(const TComPort&) = delete;

    // The UI-thread poster, taken at each open. Without one, events run on the watch
    // thread itself (only useful in tests of the core alone).
    void setPoster(Poster poster);

    // "COM1" at start; the backend maps a name to its device (serialDevicePath).
    const std::string& port() const { return m_port; }
    // Same name: nothing. While open: close, take the name, open again (so the
    // probe in OnAfterOpen is written again); a failed reopen leaves it closed.
    void setPort(const std::string& name);

    TBaudRate baudRate() const { return m_settings.baudRate; }
    // While open the line settings are applied at once ("SetCommState function failed").
    void setBaudRate(TBaudRate rate);
    // The rate brCustom runs at; while open and on brCustom applied at once, as above.
    void setCustomBaudRate(int rate);

    const TComSettings& settings() const { return m_settings; }
    // For tests (shorter write time-outs) and for the pickers; applied at next open.
    void setSettings(const TComSettings& settings);

    bool connected() const;
    // true: open if closed; false: close if open. See open()/close().
    void setConnected(bool connected);
    void open();
    // Always releases the device and marks the port closed, even when the device is
    // gone; an error met on the way out is raised after that.
    void close();

    // Writes the text's bytes (textToLineBytes) within the write time-out; a write
    // that cannot finish in time raises "WriteFile function failed". Returns bytes written.
    int writeStr(std::u16string_view text);
    // Waits until what the writes handed to the driver has left the computer (the
    // output queue is empty) and has had the time to go out at the line's rate, at
    // most until the last write's time-out has passed, counted from its start. A write
    // returns once the driver has the bytes, which on a radio link or a USB adapter can
    // be long before they leave, and an adapter's chip holds some more in its FIFO; the
    // far end can only answer after that. A device that can't say has nothing left to
    // send.
    enum class OutputSent {
        AtOnce,       // the queue was empty at the first look
        AfterWaiting, // it emptied while waited for
        NotInTime,    // still queued when the write's time-out ended
    };
    OutputSent awaitOutputSent();
    // Reads up to count waiting bytes without waiting for more (lineBytesToText).
    // A read that fails after bytes came in hands those bytes out; the failure is
    // raised after the receive handler (or by the next readStr), so nothing read
    // is lost.
    std::u16string readStr(int count);
    // Bytes waiting in the input queue ("ClearCommError function failed").
    int inputCount();

    // Raised on the UI thread at the end of a successful open, after the watch
    // thread runs. An exception from it leaves the port open and propagates out of open().
    std::function<void()> onAfterOpen;
    // Raised on the UI thread after every close (also after a close forced by a
    // receive failure).
    std::function<void()> onAfterClose;
    // Raised on the UI thread when bytes are waiting; count > 0 always.
    std::function<void(int count)> onRxChar;
    // A receive-path failure (the device gone, a read error) closes the port and the
    // EComPort is thrown out of the task the poster runs, on the UI thread, after
    // onAfterClose; the application's error handling shows it.

private:
    struct Watch;
    int lineBaudRate() const;
    std::size_t handleWatchEvent(const DeviceEvent& event);
    int waitingAfterHangUp();
    // Appends up to `limit` waiting bytes to `into`; stops at the first failure.
    DeviceStatus readWaiting(std::string& into, std::size_t limit);
    // Stops the watch, discards the driver's queues and closes the device; the port
    // is closed afterwards whatever fails. Returns the first failure.
    std::optional<EComPort> releaseDevice();
    static OutputSent waitForOutput(SerialDevice& device,
                                    std::chrono::steady_clock::time_point deadline);
    Poster eventPoster();

    std::string m_port = "COM1";
    TComSettings m_settings;
    Poster m_poster;
    std::unique_ptr<SerialDevice> m_device;
    std::unique_ptr<Watch> m_watch;
    // A byte a hang-up check read that no handler has taken yet.
    std::string m_heldInput;
    // A read failure met after readStr had bytes in hand, raised once those are out.
    std::optional<EComPort> m_readFailure;
    // Counts opens, so a failure met inside a handler knows whether that handler
    // already closed (or closed and reopened) the port.
    std::uint64_t m_openCount = 0;
    // When the last write's time-out ends, and when the bytes written so far have had
    // the time to go out at the line's rate.
    std::chrono::steady_clock::time_point m_outputDeadline{};
    std::chrono::steady_clock::time_point m_outputOnLineUntil{};
    // Bytes handed out by readStr, so a receive event knows what its handler left.
    std::size_t m_bytesRead = 0;
    // Without a poster, held while an event runs on the watch thread, so that a close
    // from another thread waits for it. Recursive: a handler may close the port.
    std::recursive_mutex m_inlineEvents;
};
