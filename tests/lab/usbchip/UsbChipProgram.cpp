// SPDX-License-Identifier: GPL-3.0-or-later
#include "UsbChipProgram.h"

#include "PortDetails.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Unique per UDC, for example "QUENLO-cp2102-2" for cp2102 on dummy_udc.2; waitForPort finds the
// chip's tty by it.
std::string serialOf(const UsbChipProgram::Chip& chip) {
    return std::string("QUENLO-") + chip.name + "-" + std::to_string(chip.udc);
}

ProgramStart startOf(const UsbChipProgram::Chip& chip, const std::string& farEnd) {
    return {QUENLO_LAB_USB_CHIP,
            {"--chip", chip.name, "--udc", "dummy_udc." + std::to_string(chip.udc), "--gadget",
             std::string("quenlo_") + chip.name, "--serial", serialOf(chip), "--far-end", farEnd},
            std::nullopt,
            {}};
}

} // namespace

// m_arrivals is declared before m_program, so tty uevents are already watched when the program
// starts and plugs in. Without that order the first add uevent could be missed. The constructor
// throws if "bound" does not come within 10 s.
UsbChipProgram::UsbChipProgram(const Chip& chip, const std::string& farEnd)
    : m_chip(chip), m_serial(serialOf(chip)), m_arrivals(std::make_unique<TtyArrivals>()),
      m_program(startOf(chip, farEnd)) {
    if (!waitFor("bound", 10s))
        throw std::runtime_error(std::string("lab-usb-chip --chip ") + chip.name + " did not bind");
}

// If the program has already ended, sending "quit" throws and is ignored, but its exit status is
// still expected to be 0 within 20 s.
UsbChipProgram::~UsbChipProgram() {
    try {
        m_program.sendLine("quit");
    } catch (const std::exception&) {
        // it ended already; its status says how
    }
    EXPECT_EQ(m_program.exitStatus(20s), 0) << "lab-usb-chip did not quit cleanly";
}

// Polls every 100 ms until the timeout, and always makes at least one pass. A port matches only
// when its serial and driver details agree and its add uevent has already arrived, which is
// checked without waiting.
std::string UsbChipProgram::waitForPort(std::chrono::milliseconds timeout) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    do {
        for (const PortDescription& port : describeSerialPorts()) {
            const auto has = [&](const PortDetail& detail) {
                return std::find(port.details.begin(), port.details.end(), detail) !=
                       port.details.end();
            };
            // The port list shows the tty from when its node is there; its add uevent
            // says when it opens.
            if (has({"serial", m_serial}) && has({"driver", m_chip.driver}) &&
                m_arrivals->waitFor(std::filesystem::path(port.port).filename().string(), 0ms))
                return port.port;
        }
        std::this_thread::sleep_for(100ms);
    } while (std::chrono::steady_clock::now() < until);
    return {};
}

// Stops at the first 300 ms with no line from the program.
void UsbChipProgram::settle() {
    while (const std::optional<std::string> line = m_program.nextLine(300ms))
        take(*line);
}

// Lines that do not match also go through take(), so rate, lines and stalls stay current while
// waiting. The time left is worked out again on each turn, so the whole wait stays within
// `timeout`.
std::optional<std::string> UsbChipProgram::waitFor(const std::string& prefix,
                                                   std::chrono::milliseconds timeout) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            until - std::chrono::steady_clock::now());
        if (left <= 0ms)
            return std::nullopt;
        std::optional<std::string> line = m_program.nextLine(left);
        if (!line)
            return std::nullopt;
        take(*line);
        // rfind with position 0 only tests whether the line starts with `prefix`.
        if (line->rfind(prefix, 0) == 0)
            return line;
    }
}

void UsbChipProgram::unplug() {
    m_program.sendLine("unplug");
    // EXPECT rather than ASSERT, so a missing "unbound" is recorded and the test goes on.
    EXPECT_TRUE(waitFor("unbound", 10s));
}

void UsbChipProgram::plug() {
    // A fresh TtyArrivals before "plug" forgets the old tty's uevent, so waitForPort waits for the
    // new tty's add uevent.
    m_arrivals = std::make_unique<TtyArrivals>();
    m_program.sendLine("plug");
    EXPECT_TRUE(waitFor("bound", 10s));
}

// Every line is kept in m_events. "rate 9600" sets m_rate to 9600; a non-numeric rate makes stoll
// throw.
void UsbChipProgram::take(const std::string& line) {
    m_events.push_back(line);
    if (line.rfind("rate ", 0) == 0)
        m_rate = std::stoll(line.substr(5));
    else if (line.rfind("divisor ", 0) == 0)
        m_divisor = line.substr(8);
    else if (line.rfind("lines ", 0) == 0) {
        // Both flags are read again from each "lines" event, and a flag missing from the line
        // counts as off.
        m_dtr = line.find("dtr=1") != std::string::npos;
        m_rts = line.find("rts=1") != std::string::npos;
    } else if (line.rfind("stall ", 0) == 0)
        m_stalls.push_back(line);
}
