// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

class ModuleTerminal;
class Wakeup;

// What the module sends, onto its terminal: one writer at a time, so pieces don't
// interleave, and as a real line would carry it.
class LineWriter {
public:
    using Clock = std::chrono::steady_clock;
    // How long one send waits while the host's input is full.
    static constexpr std::chrono::seconds kSendTimeout{5};

    // `stop` ends every write under way; `moduleRate` is the rate the module runs at.
    LineWriter(ModuleTerminal& terminal, const Wakeup& stop, const std::atomic<int>& moduleRate)
        : m_terminal(terminal), m_stop(stop), m_moduleRate(moduleRate) {}

    // The host's line runs at the module's rate, so each side understands the other.
    bool ratesAgree() const;
    // The bytes as the host will read them at its current rate: misframed when the
    // rates differ.
    std::string onLine(std::string_view bytes) const;
    // Writes unless the host has the port closed; stops early when the host closes,
    // the module stops, `cancel` is signalled or the deadline passes. Returns the
    // number of bytes written.
    std::size_t write(std::string_view line, const Wakeup* cancel,
                      std::optional<Clock::time_point> deadline);
    // Puts bytes into the terminal whether or not the host has it open: the host reads
    // them at its next open. Returns the number of bytes taken.
    std::size_t hold(std::string_view bytes);
    // Closes the terminal once no write is under way.
    void closeTerminal();

private:
    ModuleTerminal& m_terminal;
    const Wakeup& m_stop;
    const std::atomic<int>& m_moduleRate;
    std::mutex m_writing;
};
