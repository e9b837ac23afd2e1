// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// The outcome of one call into the operating system: success, or failure with the
// system's error number (0 when the system gave none).
struct DeviceStatus {
    bool ok = true;
    int osError = 0;
    // An open that gave up waiting for the device's link to finish closing its last
    // connection (a radio link closes in the background).
    bool linkStillClosing = false;

    static DeviceStatus success() { return {}; }
    static DeviceStatus failure(int osError) { return {false, osError}; }
    static DeviceStatus stillClosing(int osError) { return {false, osError, true}; }
};

// What ended a wait for the device's events.
struct DeviceEvent {
    enum class Kind {
        Received, // bytes are waiting
        HungUp,   // the device is gone (adapter pulled, the other side closed)
        Woken,    // wake() was called
        TimedOut,
        Failed, // the wait itself failed; osError says why
    };
    Kind kind = Kind::Woken;
    int osError = 0;
};

// One open serial device of the operating system. The port core drives it; each
// operating system has one implementation, in its own folder beside the core.
//
// waitForEvent(), wake() and bytesWaiting() may run on the watch thread while the
// other calls run on the user-interface thread; open() and close() run only while
// no watch thread exists.
class SerialDevice {
public:
    virtual ~SerialDevice() = default; // closes the device if still open

    // Opens the device at `path` for exclusive reading and writing. A link that still
    // closes its last connection is waited for, a bounded while (`linkStillClosing`
    // when that runs out).
    virtual DeviceStatus open(const std::string& path) = 0;
    virtual DeviceStatus setupQueues(std::size_t inputSize, std::size_t outputSize) = 0;
    // Raw 8N1 at exactly `baudRate` bits per second, no flow control, DTR and RTS off.
    virtual DeviceStatus applyLineSettings(int baudRate) = 0;
    // Reads return at once with what is already waiting.
    virtual DeviceStatus applyTimeouts() = 0;

    // Writes all of `bytes` by `deadline`; `written` tells how many went out, also on
    // failure. Not finishing in time is a failure (the system's time-out error).
    virtual DeviceStatus write(std::string_view bytes,
                               std::chrono::steady_clock::time_point deadline,
                               std::size_t& written) = 0;
    virtual DeviceStatus bytesWaiting(int& count) = 0;
    // Reads up to `size` bytes that are waiting, without waiting. A device that is
    // gone fails here with the system's error rather than reading nothing.
    virtual DeviceStatus read(char* buffer, std::size_t size, std::size_t& got) = 0;
    // Discards what has been received and not read.
    virtual DeviceStatus purgeInput() = 0;
    // How many bytes written are still in the driver's output queue. A write can
    // return long before its bytes leave: a radio link queues them until the link is
    // up, a USB adapter until its chip takes them. Fails when the device is gone.
    virtual DeviceStatus bytesQueuedForOutput(int& count) = 0;
    // Throws away what is still queued for output.
    virtual void discardOutput() = 0;

    // Waits for received bytes (only when watchReceive), a hang-up or wake(); no
    // timeout waits for ever.
    virtual DeviceEvent waitForEvent(bool watchReceive,
                                     std::optional<std::chrono::milliseconds> timeout) = 0;
    // Ends the current wait and every later one at once; thread-safe.
    virtual void wake() = 0;

    virtual void close() = 0;
};

// The backend of this operating system.
std::unique_ptr<SerialDevice> createSerialDevice();

// The device a port name stands for, in the form the backend opens (each backend
// documents its mapping where it implements it).
std::string serialDevicePath(const std::string& portName);
