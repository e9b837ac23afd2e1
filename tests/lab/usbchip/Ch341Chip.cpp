// SPDX-License-Identifier: GPL-3.0-or-later
// A CH340 as the ch341 driver drives it: vendor requests to the device that read and
// write its registers in pairs, a modem control request with the lines inverted,
// and a rate its 48 MHz clock makes through a prescaler and an 8-bit divisor.
#include "UsbChips.h"

#include <array>
#include <cmath>

namespace {

constexpr std::uint8_t kVendorOut = 0x40;
constexpr std::uint8_t kVendorIn = 0xc0;

constexpr std::uint8_t kReadVersion = 0x5f;
constexpr std::uint8_t kReadRegisters = 0x95;
constexpr std::uint8_t kWriteRegisters = 0x9a;
constexpr std::uint8_t kSerialInit = 0xa1;
constexpr std::uint8_t kModemControl = 0xa4;

constexpr std::uint8_t kBreakRegister = 0x05;
constexpr std::uint8_t kStatusRegister = 0x06;
constexpr std::uint8_t kPrescalerRegister = 0x12;
constexpr std::uint8_t kDivisorRegister = 0x13;
constexpr std::uint8_t kLineControlRegister = 0x18;

// A version above 0x27 makes the driver ask for every byte at once (bit 7 of the
// prescaler), one of 0x30 and above for line control in one register: today's chips.
constexpr std::uint8_t kVersion = 0x31;
constexpr std::uint8_t kDtrBit = 0x20;
constexpr std::uint8_t kRtsBit = 0x40;

class Ch341Chip : public UsbChip {
public:
    Ch341Chip() {
        m_registers[kBreakRegister] = 0x01;  // no break
        m_registers[kStatusRegister] = 0xff; // inputs inverted: none active
        m_registers[kStatusRegister + 1] = 0xee;
        m_registers[kLineControlRegister] = 0xc3; // receiver and sender on, 8 bits
    }

    const ChipIdentity& identity() const override { return m_identity; }

    std::optional<std::string> read(const ControlRequest& request) override {
        if (request.requestType != kVendorIn)
            return std::nullopt;
        switch (request.request) {
        case kReadVersion:
            return std::string{static_cast<char>(kVersion), 0};
        case kReadRegisters:
            return std::string{static_cast<char>(m_registers[request.value & 0xff]),
                               static_cast<char>(m_registers[request.value >> 8])};
        default:
            return std::nullopt;
        }
    }

    bool takes(const ControlRequest& request) const override {
        return request.requestType == kVendorOut &&
               (request.request == kWriteRegisters || request.request == kSerialInit ||
                request.request == kModemControl);
    }

    void write(const ControlRequest& request, std::string_view) override {
        switch (request.request) {
        case kWriteRegisters:
            m_registers[request.value & 0xff] = static_cast<std::uint8_t>(request.index & 0xff);
            m_registers[request.value >> 8] = static_cast<std::uint8_t>(request.index >> 8);
            updateRate();
            break;
        case kModemControl:
            // The driver sends the complement of its line bits.
            m_settings.dtr = (request.value & kDtrBit) == 0;
            m_settings.rts = (request.value & kRtsBit) == 0;
            break;
        default: // serial init: the registers it sets come in writes of their own
            break;
        }
    }

private:
    // rate = 48 MHz / (2^(12 - 3 * prescaler - fact) * divisor), divisor 2..256.
    void updateRate() {
        const std::uint8_t prescalerByte = m_registers[kPrescalerRegister];
        const std::uint8_t divisorByte = m_registers[kDivisorRegister];
        if (prescalerByte == 0 && divisorByte == 0)
            return; // not programmed yet
        const unsigned prescaler = prescalerByte & 0x03;
        const unsigned fact = (prescalerByte >> 2) & 0x01;
        const unsigned divisor = 0x100 - divisorByte;
        const double clockDivider = static_cast<double>(1u << (12 - 3 * prescaler - fact));
        m_settings.rate = std::llround(48e6 / (clockDivider * divisor));
        m_settings.divisor =
            "prescaler=" + hexValue(prescalerByte, 2) + " divisor=" + hexValue(divisorByte, 2);
    }

    ChipIdentity m_identity{0x1a86,
                            0x7523,
                            0x0264,
                            0x0110,
                            "Quenlo lab",
                            "CH340 serial",
                            {{ChipEndpoint::Kind::BulkIn, 32},
                             {ChipEndpoint::Kind::BulkOut, 32},
                             {ChipEndpoint::Kind::InterruptIn, 8}},
                            // Its FIFO is not published; one packet's worth.
                            32};
    std::array<std::uint8_t, 256> m_registers{};
};

} // namespace

std::unique_ptr<UsbChip> makeCh341() {
    return std::make_unique<Ch341Chip>();
}
