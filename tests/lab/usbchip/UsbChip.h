// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One control request from the host, as its setup packet has it.
struct ControlRequest {
    std::uint8_t requestType = 0;
    std::uint8_t request = 0;
    std::uint16_t value = 0;
    std::uint16_t index = 0;
    std::uint16_t length = 0;

    bool toHost() const { return (requestType & 0x80) != 0; }
};

// What the chip was set to, as a test checks it: the rate its own clock makes from
// the registers the host wrote (0 before any), those registers as raw values, and
// the modem lines it drives.
struct ChipSettings {
    long long rate = 0;
    std::string divisor;
    bool dtr = false;
    bool rts = false;
};

// An endpoint of the chip's one interface, in the order of its descriptors.
struct ChipEndpoint {
    enum class Kind { BulkIn, BulkOut, InterruptIn };
    Kind kind;
    std::uint16_t maxPacketSize;
};

// What the device says it is: the host drivers tell chips apart by these.
struct ChipIdentity {
    std::uint16_t vendorId;
    std::uint16_t productId;
    std::uint16_t bcdDevice;
    std::uint16_t bcdUsb;
    std::string manufacturer;
    std::string product;
    std::vector<ChipEndpoint> endpoints;
    // Bytes the chip keeps for the host while the host reads none (its receive FIFO).
    std::size_t receiveBuffer;
};

// A USB serial chip as its host driver sees it over the control endpoint. Requests it
// doesn't know are refused (the device stalls them), so a request the emulation
// lacks shows as the driver's failure, not as silence.
class UsbChip {
public:
    virtual ~UsbChip() = default;

    virtual const ChipIdentity& identity() const = 0;
    // A request to the host: the bytes to hand over (at most its length), or
    // nothing to stall it.
    virtual std::optional<std::string> read(const ControlRequest& request) = 0;
    // A request from the host: whether the chip takes it (asked before its data
    // stage, so an unknown one is stalled), then what it carried.
    virtual bool takes(const ControlRequest& request) const = 0;
    virtual void write(const ControlRequest& request, std::string_view data) = 0;

    const ChipSettings& settings() const { return m_settings; }
    // Bytes received from the far end that wait in the chip for the host; some
    // drivers ask (the CP210x's queue status).
    void setOutputWaiting(std::size_t bytes) { m_outputWaiting = bytes; }

protected:
    ChipSettings m_settings;
    std::size_t m_outputWaiting = 0;
};

// The chips: "ch341", "cp2102", "cp2104", "pl2303ta"; nothing for another name.
std::unique_ptr<UsbChip> makeUsbChip(std::string_view name);

// The setup packet fields in the form the events print them.
std::string describeRequest(const ControlRequest& request);
// "0x" and `digits` hexadecimal digits.
std::string hexValue(unsigned value, int digits);
