// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <fstream>
#include <optional>
#include <string>

// What the emulated chips were last set to, read from QEMU's trace log: the 16550's
// rate (serial_update_parameters, from its divisor) and modem control register
// (serial_write to register 4), the FTDI adapter's rate (usb_serial_set_baud) and
// modem lines (its vendor request 0x4001: a mask in the high byte, the lines in the
// low byte). The log grows while the guest runs; each look reads what is new.
class ChipTrace {
public:
    struct Lines {
        bool dtr = false;
        bool rts = false;
    };
    struct Chip {
        std::optional<long long> rate;
        std::optional<Lines> modemLines;
    };

    explicit ChipTrace(std::string path) : m_path(std::move(path)) {}

    const Chip& uart() { return readNew().m_uart; }
    const Chip& usbAdapter() { return readNew().m_usb; }

private:
    ChipTrace& readNew();
    void take(const std::string& line); // one line of the log

    std::string m_path;
    std::ifstream m_log;
    std::string m_partial;
    Chip m_uart;
    Chip m_usb;
};
