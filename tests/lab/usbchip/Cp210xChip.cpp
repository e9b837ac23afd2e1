// SPDX-License-Identifier: GPL-3.0-or-later
// A CP2102 or CP2104 as the cp210x driver drives it: requests to the interface for
// the UART (enable, rate, line control, flow control and modem lines, queue status,
// purge) and vendor requests to the device for the part number and the port
// configuration. The two parts make rates differently: a CP2102 runs only the rates
// of its table (a request maps to one of them), a CP2104 divides its clock for any
// rate, so the driver rounds a rate for each in its own way.
#include "UsbChips.h"

#include <array>
#include <cmath>
#include <cstring>

namespace {

constexpr std::uint8_t kToInterface = 0x41;
constexpr std::uint8_t kFromInterface = 0xc1;
constexpr std::uint8_t kFromDevice = 0xc0;

constexpr std::uint8_t kInterfaceEnable = 0x00;
constexpr std::uint8_t kSetLineControl = 0x03;
constexpr std::uint8_t kGetLineControl = 0x04;
constexpr std::uint8_t kSetBreak = 0x05;
constexpr std::uint8_t kSetModemLines = 0x07;
constexpr std::uint8_t kGetModemStatus = 0x08;
constexpr std::uint8_t kGetCommStatus = 0x10;
constexpr std::uint8_t kPurge = 0x12;
constexpr std::uint8_t kSetFlow = 0x13;
constexpr std::uint8_t kGetFlow = 0x14;
constexpr std::uint8_t kEmbedEvents = 0x15;
constexpr std::uint8_t kSetChars = 0x19;
constexpr std::uint8_t kGetBaudRate = 0x1d;
constexpr std::uint8_t kSetBaudRate = 0x1e;
constexpr std::uint8_t kVendorSpecific = 0xff;

constexpr std::uint16_t kGetPartNumber = 0x370b;
constexpr std::uint16_t kGetPortConfig = 0x370c;

constexpr std::uint16_t kDtr = 0x0001;
constexpr std::uint16_t kRts = 0x0002;
constexpr std::uint16_t kWriteDtr = 0x0100;
constexpr std::uint16_t kWriteRts = 0x0200;

constexpr std::size_t kFlowSize = 16;
constexpr std::size_t kCommStatusSize = 19;
constexpr std::size_t kPortConfigSize = 13;

std::uint32_t littleEndian32(const unsigned char* bytes) {
    return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}
void putLittleEndian32(unsigned char* bytes, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<unsigned char>(value >> (8 * i));
}

// The CP2102's rates, each with the highest request that maps to it.
struct TableRate {
    std::uint32_t rate, highest;
};
constexpr TableRate kCp2102Rates[] = {
    {300, 300},       {600, 600},       {1200, 1200},     {1800, 1800},        {2400, 2400},
    {4000, 4000},     {4800, 4803},     {7200, 7207},     {9600, 9612},        {14400, 14428},
    {16000, 16062},   {19200, 19250},   {28800, 28912},   {38400, 38601},      {51200, 51558},
    {56000, 56280},   {57600, 58053},   {64000, 64111},   {76800, 77608},      {115200, 117028},
    {128000, 129347}, {153600, 156868}, {230400, 237832}, {250000, 254234},    {256000, 273066},
    {460800, 491520}, {500000, 567138}, {576000, 670254}, {921600, 0xffffffff}};

class Cp210xChip : public UsbChip {
public:
    explicit Cp210xChip(Cp210xPart part) : m_part(part) {
        const bool cp2104 = part == Cp210xPart::Cp2104;
        m_identity = {0x10c4,
                      0xea60,
                      0x0100,
                      static_cast<std::uint16_t>(cp2104 ? 0x0200 : 0x0110),
                      "Quenlo lab",
                      cp2104 ? "CP2104 serial" : "CP2102 serial",
                      {{ChipEndpoint::Kind::BulkIn, 64}, {ChipEndpoint::Kind::BulkOut, 64}},
                      576};
    }

    const ChipIdentity& identity() const override { return m_identity; }

    std::optional<std::string> read(const ControlRequest& request) override {
        if (request.requestType == kFromDevice && request.request == kVendorSpecific)
            return vendorRead(request.value);
        if (request.requestType != kFromInterface)
            return std::nullopt;
        switch (request.request) {
        case kGetFlow:
            return bytes(m_flow.data(), m_flow.size());
        case kGetLineControl:
            return std::string{static_cast<char>(m_lineControl & 0xff),
                               static_cast<char>(m_lineControl >> 8)};
        case kGetModemStatus:
            return std::string(
                1, static_cast<char>((m_settings.dtr ? kDtr : 0) | (m_settings.rts ? kRts : 0)));
        case kGetCommStatus: {
            std::array<unsigned char, kCommStatusSize> status{};
            putLittleEndian32(&status[12], static_cast<std::uint32_t>(m_outputWaiting));
            return bytes(status.data(), status.size());
        }
        case kGetBaudRate: {
            unsigned char rate[4];
            putLittleEndian32(rate, m_requestedRate);
            return bytes(rate, sizeof rate);
        }
        default:
            return std::nullopt;
        }
    }

    bool takes(const ControlRequest& request) const override {
        if (request.requestType != kToInterface)
            return false;
        switch (request.request) {
        case kInterfaceEnable:
        case kSetLineControl:
        case kSetBreak:
        case kSetModemLines:
        case kPurge:
        case kEmbedEvents:
            return request.length == 0;
        case kSetBaudRate:
            return request.length == 4;
        case kSetFlow:
            return request.length == kFlowSize;
        case kSetChars:
            return request.length == 6;
        default:
            return false;
        }
    }

    void write(const ControlRequest& request, std::string_view data) override {
        const auto* raw = reinterpret_cast<const unsigned char*>(data.data());
        switch (request.request) {
        case kSetBaudRate:
            m_requestedRate = littleEndian32(raw);
            updateRate();
            break;
        case kSetLineControl:
            m_lineControl = request.value;
            break;
        case kSetModemLines:
            if (request.value & kWriteDtr)
                m_settings.dtr = (request.value & kDtr) != 0;
            if (request.value & kWriteRts)
                m_settings.rts = (request.value & kRts) != 0;
            break;
        case kSetFlow: {
            std::memcpy(m_flow.data(), raw, kFlowSize);
            // The handshake word's low bits drive DTR, the replace word's bits 6-7 RTS:
            // 01 is active, 00 inactive, 10 under flow control.
            m_settings.dtr = (littleEndian32(&m_flow[0]) & 0x03) == 0x01;
            m_settings.rts = ((littleEndian32(&m_flow[4]) >> 6) & 0x03) == 0x01;
            break;
        }
        default: // enable, break, purge, events, special characters: nothing a test reads
            break;
        }
    }

private:
    static std::string bytes(const unsigned char* data, std::size_t size) {
        return {reinterpret_cast<const char*>(data), size};
    }

    std::optional<std::string> vendorRead(std::uint16_t value) const {
        if (value == kGetPartNumber) {
            // A genuine CP2102 answers a two-byte part number request with two bytes.
            const char number = m_part == Cp210xPart::Cp2104 ? 0x04 : 0x02;
            return std::string{number, 0};
        }
        if (value == kGetPortConfig && m_part == Cp210xPart::Cp2104) {
            // Every pin a GPIO, open drain, high after reset.
            std::array<unsigned char, kPortConfigSize> config{};
            config[4] = 0x00;
            config[5] = 0x0f;
            return bytes(config.data(), config.size());
        }
        return std::nullopt;
    }

    // Both parts divide 48 MHz by 2 x prescale x divisor (prescale 4 up to 365
    // baud); a CP2102 first maps the request to a rate of its table.
    void updateRate() {
        std::uint32_t target = m_requestedRate;
        if (m_part == Cp210xPart::Cp2102) {
            for (const TableRate& entry : kCp2102Rates)
                if (target <= entry.highest) {
                    target = entry.rate;
                    break;
                }
        }
        if (target == 0)
            return;
        const unsigned prescale = target <= 365 ? 4 : 1;
        const long long divisor = std::llround(48e6 / (2.0 * prescale * target));
        if (divisor <= 0)
            return;
        m_settings.rate = std::llround(48e6 / (2.0 * prescale * static_cast<double>(divisor)));
        m_settings.divisor = "baudrate=" + std::to_string(m_requestedRate) +
                             " prescale=" + std::to_string(prescale) +
                             " divisor=" + std::to_string(divisor);
    }

    Cp210xPart m_part;
    ChipIdentity m_identity;
    std::uint32_t m_requestedRate = 0;
    std::uint16_t m_lineControl = 0x0800; // 8N1
    std::array<unsigned char, kFlowSize> m_flow{};
};

} // namespace

std::unique_ptr<UsbChip> makeCp210x(Cp210xPart part) {
    return std::make_unique<Cp210xChip>(part);
}
