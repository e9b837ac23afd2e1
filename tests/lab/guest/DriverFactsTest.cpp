// SPDX-License-Identifier: GPL-3.0-or-later
// What the kernel's drivers do with the port's settings, checked on the emulated
// chips themselves (QEMU's trace, through the lab's host): every rate of the picker
// either runs at the asked rate or is refused, never a silent other rate, and DTR
// and RTS stay off.
#include "BaudRate.h"
#include "GadgetLine.h"
#include "LabLine.h"
#include "PortDetails.h"
#include "PortTestBase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>

namespace {

using namespace std::chrono_literals;

constexpr const char* kRefused = "SetCommState function failed (Error: 22)";

int bitsPerSecond(TBaudRate rate) {
    return rate == TBaudRate::brCustom ? 9600 : baudRateValue(rate); // the custom rate
}

// Within 3%: what a UART's receiver still frames (56000 on a 16550 runs at 57600).
bool runsAt(long long chipRate, int asked) {
    return std::llabs(chipRate - asked) * 100 <= static_cast<long long>(asked) * 3;
}

template <class Line> class DriverFacts : public PortTestBase {
protected:
    DriverFacts() : module(Line::module(true)) { port.setPort(Line::portName(*module)); }

    void expectModemLinesOff(const char* when) {
        const auto lines = module->modemLines();
        EXPECT_FALSE(lines.dtr) << when;
        EXPECT_FALSE(lines.rts) << when;
    }

    // The rates a plain 16550 (1.8432 MHz, so 115200 / divisor) can't make, and
    // those below an FTDI chip's slowest (183 baud); a gadget's line says its own.
    std::set<int> refusedRates() const {
        if constexpr (requires { Line::LabDevice::refusedRates(); })
            return Line::LabDevice::refusedRates();
        else
            return module->portName() == Uart::kName ? std::set<int>{128000, 256000}
                                                     : std::set<int>{110};
    }

    std::unique_ptr<typename Line::Module> module;
};

// The emulated chips and the gadgets made in the guest.
using FactLines = testing::Types<LabLine<Uart>, LabLine<UsbAdapter>, AcmLine>;
TYPED_TEST_SUITE(DriverFacts, FactLines, LabLineNames);

TYPED_TEST(DriverFacts, EveryPickerRateRunsOnTheChipAtOpenOrIsRefusedAndTheDeviceClosed) {
    std::set<int> refused;
    for (int i = 0; i < kBaudRateCount; ++i) {
        const auto rate = static_cast<TBaudRate>(i);
        const int asked = bitsPerSecond(rate);
        SCOPED_TRACE(baudRateName(rate));
        this->port.setBaudRate(rate);
        const std::string error = comPortError([&] { this->port.open(); });
        if (!error.empty()) {
            EXPECT_EQ(error, kRefused);
            EXPECT_FALSE(this->port.connected());
            EXPECT_EQ(descriptorsOnDevice(this->module->devicePath()), 0);
            refused.insert(asked);
            continue;
        }
        const long long chip = this->module->chipRate();
        EXPECT_TRUE(runsAt(chip, asked)) << "the chip runs at " << chip;
        this->RecordProperty(baudRateName(rate), static_cast<int>(chip));
        this->expectModemLinesOff("after open");
        this->port.close();
    }
    EXPECT_EQ(refused, this->refusedRates());
}

TYPED_TEST(DriverFacts, EveryPickerRateRunsOnTheChipWhileOpenOrIsRefusedAtTheOldRate) {
    this->port.open();
    std::set<int> refused;
    int running = 9600;
    for (int i = 0; i < kBaudRateCount; ++i) {
        const auto rate = static_cast<TBaudRate>(i);
        const int asked = bitsPerSecond(rate);
        SCOPED_TRACE(baudRateName(rate));
        const std::string error = comPortError([&] { this->port.setBaudRate(rate); });
        ASSERT_TRUE(this->port.connected()) << "a rate change never closes the port";
        if (!error.empty()) {
            EXPECT_EQ(error, kRefused);
            refused.insert(asked);
        } else {
            running = asked;
        }
        const long long chip = this->module->chipRate();
        EXPECT_TRUE(runsAt(chip, running)) << "the chip runs at " << chip;
        this->expectModemLinesOff("after a rate change");
    }
    EXPECT_EQ(refused, this->refusedRates());
}

using UartFacts = DriverFacts<LabLine<Uart>>;

TEST_F(UartFacts, ARateChangeTheChipCantMakeLeavesTheLineTalkingAtItsOldRate) {
    port.open();
    EXPECT_EQ(comPortError([&] { port.setBaudRate(TBaudRate::br256000); }), kRefused);
    EXPECT_TRUE(runsAt(module->chipRate(), 9600));
    EXPECT_EQ(port.writeStr(u"AT"), 2);
    ASSERT_TRUE(runUntilReceived(2));
    EXPECT_EQ(receivedText(), u"OK");
    EXPECT_EQ(module->hostBaudRate(), 9600);
}

TEST(LabPortList, ShowsTheDevicesWithAChipAndTheAdapterWithItsDetails) {
    const LabModule adapter(UsbAdapter::kName); // plugged in afresh, at a known state
    const std::vector<PortDescription> ports = describeSerialPorts();
    const auto find = [&](const std::string& port) {
        return std::find_if(ports.begin(), ports.end(),
                            [&](const PortDescription& each) { return each.port == port; });
    };
    EXPECT_NE(find("/dev/ttyS1"), ports.end());
    // Debian's kernel makes four 8250 ports; the two without a UART behind them are
    // not ports a module can be on.
    EXPECT_EQ(find("/dev/ttyS2"), ports.end());
    EXPECT_EQ(find("/dev/ttyS3"), ports.end());
    const auto usb = find("/dev/ttyUSB0");
    ASSERT_NE(usb, ports.end());
    const std::vector<PortDetail>& details = usb->details;
    const auto has = [&](const PortDetail& detail) {
        return std::find(details.begin(), details.end(), detail) != details.end();
    };
    EXPECT_TRUE(has({"driver", "ftdi_sio"}));
    EXPECT_TRUE(has({"usb", "0403:6001"}));
    EXPECT_TRUE(has({"serial", "QUENLO-LAB-1"})) << "the same after every replug";
}

} // namespace
