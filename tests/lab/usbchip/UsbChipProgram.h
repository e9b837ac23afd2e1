// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "OtherProgram.h"
#include "TtyArrivals.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// One emulated USB serial chip in the guest: lab-usb-chip started on a UDC of the
// guest's dummy_hcd, with a virtual module's pseudo-terminal at its far end. It
// follows what the chip says it was set to; the destructor has it quit, which
// pulls the device and removes its gadget.
class UsbChipProgram {
public:
    struct Chip {
        const char* name;   // --chip
        const char* driver; // the host driver that takes it, as sysfs names it
        int udc;            // dummy_udc.N
    };

    UsbChipProgram(const Chip& chip, const std::string& farEnd); // returns once bound
    ~UsbChipProgram();
    UsbChipProgram(const UsbChipProgram&) = delete;
    UsbChipProgram& operator=(const UsbChipProgram&) = delete;

    // The tty the host's driver made for the chip (found by its serial number, with
    // the chip's driver) once it can be opened, waiting for it; empty when none came.
    std::string waitForPort(std::chrono::milliseconds timeout = std::chrono::seconds(30));
    // Takes the chip's events until it has been quiet for a moment.
    void settle();

    long long rate() const { return m_rate; }
    bool dtr() const { return m_dtr; }
    bool rts() const { return m_rts; }
    const std::string& divisor() const { return m_divisor; }
    // Requests it stalled, as it printed them.
    const std::vector<std::string>& stalls() const { return m_stalls; }
    const std::vector<std::string>& events() const { return m_events; }

    void unplug(); // returns once unbound
    void plug();   // returns once bound again
    // Waits for an event that begins with `prefix`; nothing when none came.
    std::optional<std::string> waitFor(const std::string& prefix,
                                       std::chrono::milliseconds timeout);

private:
    void take(const std::string& line);

    Chip m_chip;
    std::string m_serial;
    // The tty uevents since the last plug-in (the program plugs in as it starts).
    std::unique_ptr<TtyArrivals> m_arrivals;
    OtherProgram m_program;
    long long m_rate = 0;
    bool m_dtr = false;
    bool m_rts = false;
    std::string m_divisor;
    std::vector<std::string> m_stalls;
    std::vector<std::string> m_events;
};
