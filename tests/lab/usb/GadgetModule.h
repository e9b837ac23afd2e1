// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "GadgetFarEnd.h"
#include "HostTty.h"
#include "VirtualModule.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

// A virtual module wired to a USB serial gadget made inside the lab guest: the
// module plays on a pseudo-terminal, the far end (see GadgetFarEnd) carries its
// bytes to and from the gadget, and the host's driver makes a tty of the gadget,
// which is the port a test opens. The constructor plugs the gadget in and returns
// once the host's tty is there; the destructor pulls it out and takes it apart.
class GadgetModule {
public:
    using FarEndMaker = std::function<std::unique_ptr<GadgetFarEnd>(const std::string& modulePty)>;

    GadgetModule(const FarEndMaker& makeFarEnd, VirtualModule::Options options);
    ~GadgetModule();
    GadgetModule(const GadgetModule&) = delete;
    GadgetModule& operator=(const GadgetModule&) = delete;

    // The host's tty of the gadget as it is plugged in now (ttyACM0, ttyUSB1).
    const std::string& portName() const { return m_tty.name; }
    std::string devicePath() const { return m_tty.devicePath(); }
    int usbDeviceNumber() const { return m_tty.deviceNumber; }

    // The module's side, as a test on any other line drives it.
    std::string received() const { return m_module.received(); }
    void clearReceived() { m_module.clearReceived(); }
    bool waitForReceived(std::string_view expected, std::chrono::milliseconds timeout) const {
        return m_module.waitForReceived(expected, timeout);
    }
    void send(std::string_view bytes) { m_module.send(bytes); }
    void startStream(std::string pattern) { m_module.startStream(std::move(pattern)); }
    void stopStream() { m_module.stopStream(); }
    // The rate the module hears: the host's, as the far end set it on its line.
    int hostBaudRate() const { return m_module.hostBaudRate(); }

    // Sends `bytes` before the host opens the port and returns once the far end has
    // taken them from the module's line, so the gadget holds them for the host's
    // first read, as a chip keeps what came in while no program had the port.
    void sendHeld(std::string_view bytes);

    // Whether this process holds the host's tty open.
    bool waitForHostOpen(bool open, std::chrono::milliseconds timeout) const;

    // The gadget pulled out (it leaves its UDC) and put back in: a new USB device,
    // and a new tty, on the host. plugBackIn() returns once that tty is there.
    void hangUp();
    void plugBackIn();

    // What the host set on the line, as the far end saw it.
    long long chipRate() { return m_farEnd->hostLine().rate; }
    struct ModemLines {
        bool dtr, rts;
    };
    ModemLines modemLines();

private:
    void plugIn();

    VirtualModule m_module;
    std::unique_ptr<GadgetFarEnd> m_farEnd;
    int m_bus;
    HostTty m_tty{};
    int m_modulePtyProbe = -1; // the module's slave, only to see what waits in it
};
