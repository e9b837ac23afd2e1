// SPDX-License-Identifier: GPL-3.0-or-later
// A PL2303TA as the pl2303 driver drives it: vendor reads and writes of byte
// registers, and the line requests of the communications class to the interface
// (line coding, control lines, break). The driver tells its chip types apart by
// bcdUSB 2.00 and bcdDevice 3.00 plus an answered status read (0x8080): a TA.
// The older PL2303HX would need bcdUSB 1.10, which a configfs gadget can't show
// (the composite layer reports 2.00 for every device below super speed).
//
// A rate comes either directly (the chip knows a list of rates) or as a divisor
// with bit 7 of the fourth byte set: 12 MHz x 32 / (mantissa x 2^exponent).
#include "UsbChips.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

namespace {

constexpr std::uint8_t kVendorOut = 0x40;
constexpr std::uint8_t kVendorIn = 0xc0;
constexpr std::uint8_t kClassOut = 0x21;
constexpr std::uint8_t kClassIn = 0xa1;

constexpr std::uint8_t kVendorRequest = 0x01;
constexpr std::uint8_t kSetLine = 0x20;
constexpr std::uint8_t kGetLine = 0x21;
constexpr std::uint8_t kSetControlLines = 0x22;
constexpr std::uint8_t kBreak = 0x23;

constexpr std::uint16_t kDtr = 0x01;
constexpr std::uint16_t kRts = 0x02;

// The rates the chip runs when given directly; another one given so runs at 9600.
constexpr std::uint32_t kDirectRates[] = {75,      150,     300,     600,    1200,   1800,   2400,
                                          3600,    4800,    7200,    9600,   14400,  19200,  28800,
                                          38400,   57600,   115200,  230400, 460800, 614400, 921600,
                                          1228800, 2457600, 3000000, 6000000};

class Pl2303TaChip : public UsbChip {
public:
    const ChipIdentity& identity() const override { return m_identity; }

    std::optional<std::string> read(const ControlRequest& request) override {
        if (request.requestType == kVendorIn && request.request == kVendorRequest) {
            // Reads name a register with bit 7 set; the chip's own values outside the
            // ones written are of no use to a driver here.
            const auto written = m_registers.find(request.value & 0x7f);
            const char value =
                written != m_registers.end() ? static_cast<char>(written->second) : '\0';
            return std::string(1, value);
        }
        if (request.requestType == kClassIn && request.request == kGetLine)
            return std::string(reinterpret_cast<const char*>(m_line.data()), m_line.size());
        return std::nullopt;
    }

    bool takes(const ControlRequest& request) const override {
        if (request.requestType == kVendorOut)
            return request.request == kVendorRequest && request.length == 0;
        if (request.requestType != kClassOut)
            return false;
        if (request.request == kSetLine)
            return request.length == m_line.size();
        return (request.request == kSetControlLines || request.request == kBreak) &&
               request.length == 0;
    }

    void write(const ControlRequest& request, std::string_view data) override {
        switch (request.request) {
        case kVendorRequest:
            m_registers[request.value & 0x7f] = static_cast<std::uint8_t>(request.index);
            break;
        case kSetLine:
            std::copy(data.begin(), data.end(), m_line.begin());
            updateRate();
            break;
        case kSetControlLines:
            m_settings.dtr = (request.value & kDtr) != 0;
            m_settings.rts = (request.value & kRts) != 0;
            break;
        default: // break
            break;
        }
    }

private:
    void updateRate() {
        const std::uint32_t raw = m_line[0] | m_line[1] << 8 | m_line[2] << 16 |
                                  static_cast<std::uint32_t>(m_line[3]) << 24;
        m_settings.divisor = "line=" + hexValue(raw, 8);
        if (m_line[3] & 0x80) {
            const unsigned mantissa = (m_line[1] & 0x07) << 8 | m_line[0];
            const unsigned exponent = (m_line[1] >> 5) << 1 | (m_line[2] & 0x01);
            if (mantissa == 0)
                return;
            m_settings.rate =
                std::llround(12e6 * 32 / (mantissa * std::ldexp(1.0, static_cast<int>(exponent))));
            m_settings.divisor +=
                " mantissa=" + std::to_string(mantissa) + " exponent=" + std::to_string(exponent);
        } else {
            const bool known = std::find(std::begin(kDirectRates), std::end(kDirectRates), raw) !=
                               std::end(kDirectRates);
            m_settings.rate = known ? raw : 9600;
        }
    }

    ChipIdentity m_identity{0x067b,
                            0x2303,
                            0x0300,
                            0x0200,
                            "Quenlo lab",
                            "PL2303TA serial",
                            {{ChipEndpoint::Kind::InterruptIn, 10},
                             {ChipEndpoint::Kind::BulkOut, 64},
                             {ChipEndpoint::Kind::BulkIn, 64}},
                            256};
    std::map<std::uint16_t, std::uint8_t> m_registers;
    // 9600 baud, 1 stop bit, no parity, 8 bits until the host sets it.
    std::array<unsigned char, 7> m_line{0x80, 0x25, 0, 0, 0, 0, 8};
};

} // namespace

std::unique_ptr<UsbChip> makePl2303Ta() {
    return std::make_unique<Pl2303TaChip>();
}
