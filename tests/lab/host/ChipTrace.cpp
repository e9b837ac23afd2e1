// SPDX-License-Identifier: GPL-3.0-or-later
#include "ChipTrace.h"

#include <cstdio>

namespace {
// The number after `key` in `line`, in the base sscanf's format reads.
template <typename Number>
std::optional<Number> after(const std::string& line, const char* key, const char* format) {
    const std::size_t at = line.find(key);
    if (at == std::string::npos)
        return std::nullopt;
    Number value{};
    // sscanf skips the spaces after the key, and any result other than exactly one conversion
    // means no number.
    if (std::sscanf(line.c_str() + at + std::char_traits<char>::length(key), format, &value) != 1)
        return std::nullopt;
    return value;
}
} // namespace

void ChipTrace::take(const std::string& line) {
    if (line.starts_with("serial_update_parameters ")) {
        if (auto rate = after<long long>(line, "baudrate=", "%lld"))
            m_uart.rate = *rate;
    } else if (line.starts_with("serial_write ")) {
        const auto reg = after<unsigned>(line, "addr ", "%x");
        const auto value = after<unsigned>(line, "val ", "%x");
        // Only a write to register 4 changes the modem lines; bit 0 gives DTR and bit 1 gives RTS,
        // so a value of 0x3 sets both.
        if (reg && value && *reg == 4)
            m_uart.modemLines = Lines{(*value & 1) != 0, (*value & 2) != 0};
    } else if (line.starts_with("usb_serial_set_baud ")) {
        if (auto rate = after<long long>(line, "baud rate ", "%lld"))
            m_usb.rate = *rate;
    } else if (line.starts_with("usb_serial_handle_control ")) {
        const auto request = after<unsigned>(line, "got control ", "%x");
        const auto value = after<unsigned>(line, "value ", "%x");
        if (request && value && *request == 0x4001) {
            // Lines the mask leaves out keep their last value, or false before any request, so
            // 0x0101 sets DTR and leaves RTS alone.
            Lines lines = m_usb.modemLines.value_or(Lines{});
            const unsigned mask = *value >> 8;
            if (mask & 1)
                lines.dtr = (*value & 1) != 0;
            if (mask & 2)
                lines.rts = (*value & 2) != 0;
            m_usb.modemLines = lines;
        }
    }
}

ChipTrace& ChipTrace::readNew() {
    if (!m_log.is_open())
        m_log.open(m_path);
    m_log.clear(); // past the end last time: the log has grown since
    char buffer[65536];
    // A last short read fails the stream but still leaves gcount bytes, so those are appended too;
    // a line cut off without its newline waits in m_partial for the next call.
    while (m_log.read(buffer, sizeof buffer) || m_log.gcount() > 0) {
        m_partial.append(buffer, static_cast<std::size_t>(m_log.gcount()));
        for (std::size_t end; (end = m_partial.find('\n')) != std::string::npos;) {
            take(m_partial.substr(0, end));
            m_partial.erase(0, end + 1);
        }
        // A short read means the end for now; the next call clears the stream and reads on.
        if (!m_log)
            break;
    }
    return *this;
}
