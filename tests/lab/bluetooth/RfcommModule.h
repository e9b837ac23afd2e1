// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "BluetoothKernel.h"
#include "VirtualModule.h"

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

// A virtual module at the far end of the guest's Bluetooth link: the project's
// VirtualModule on a pseudo-terminal, bridged to an RFCOMM server socket on the
// module's controller (hci1), where /dev/rfcomm0 of the computer's controller (hci0)
// is bound. Each link the computer's side opens is accepted, carried byte for byte
// until either end closes it, and the next one accepted after it, as a module that
// stays powered takes one connection after another.
//
// Over a radio no line rate reaches the module: the bridge holds the pseudo-terminal
// at the module's own rate, so the module answers whatever rate the computer's tty is
// set to, as a real one does.
class RfcommModule {
public:
    static constexpr const char* kPort = "/dev/rfcomm0";
    static constexpr int kChannel = 1;

    struct Options {
        bool answerCommands = true; // false: receive and record only
        // Non-zero: each link is confirmed this long after the computer's side asked,
        // as a radio that pages for a while (a real one up to 1.28 s).
        std::chrono::milliseconds acceptAfter{0};
    };

    RfcommModule() : RfcommModule(Options{}) {}
    explicit RfcommModule(Options options);
    ~RfcommModule(); // ends the link
    RfcommModule(const RfcommModule&) = delete;
    RfcommModule& operator=(const RfcommModule&) = delete;

    std::string devicePath() const { return kPort; }

    // The module's own calls, as the backend scenarios use them.
    std::string received() const;
    void clearReceived();
    bool waitForReceived(std::string_view expected, std::chrono::milliseconds timeout) const;
    void send(std::string_view bytes);
    void startStream(std::string_view pattern);
    void stopStream();
    int hostBaudRate() const; // what the module hears at: always its own rate
    int moduleBaudRate() const;

    // The computer's side holds the link up, and the module carries its bytes.
    bool waitForHostOpen(bool open, std::chrono::milliseconds timeout) const;
    // The module controller's address as the last accepted link had it (lower-case
    // hex, most significant byte first, as sysfs writes one); empty before any link.
    std::string moduleAddress() const;
    // The link is lost: the module's side closes it (powered off, out of range) and
    // takes no further link.
    void hangUp();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};
