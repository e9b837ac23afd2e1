// SPDX-License-Identifier: GPL-3.0-or-later
// The kernel's USB serial drivers (ch341, cp210x, pl2303) on chips the lab plays
// (lab-usb-chip, FunctionFS on dummy_hcd), with a virtual module at the far end: the
// port probes the module, every picker rate is either run by the chip within 3% or
// refused, the modem lines stay off, what the module sent while the port was closed
// comes at open (as much as the chip keeps), and a pulled chip closes the open port
// with one error and comes back as a new tty.
#include "BaudRate.h"
#include "PortTestBase.h"
#include "ProcessState.h"
#include "UnplugReport.h"
#include "UsbChipProgram.h"
#include "VirtualModule.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>

namespace {

using namespace std::chrono_literals;

constexpr const char* kRefused = "SetCommState function failed (Error: 22)";

const UsbChipProgram::Chip kChips[] = {{"ch341", "ch341-uart", 1},
                                       {"cp2102", "cp210x", 2},
                                       {"cp2104", "cp210x", 3},
                                       {"pl2303ta", "pl2303", 4}};

// What each chip runs for each picker rate at open, the host driver's arithmetic on
// the chip's clock: 0 is refused by the port (the driver hands back another rate).
struct RateFacts {
    TBaudRate rate;
    long long ch341, cp2102, cp2104, pl2303ta;
};
constexpr RateFacts kRateFacts[] = {
    // brCustom runs the custom rate, 9600 by default.
    {TBaudRate::brCustom, 9615, 9600, 9600, 9600},
    // cp210x clamps anything below 300 to 300 and says so in the settings.
    {TBaudRate::br110, 110, 0, 0, 110},
    {TBaudRate::br300, 300, 300, 300, 300},
    {TBaudRate::br600, 601, 600, 600, 600},
    {TBaudRate::br1200, 1202, 1200, 1200, 1200},
    {TBaudRate::br2400, 2404, 2400, 2400, 2400},
    {TBaudRate::br4800, 4808, 4800, 4800, 4800},
    {TBaudRate::br9600, 9615, 9600, 9600, 9600},
    {TBaudRate::br14400, 14423, 14397, 14397, 14400},
    {TBaudRate::br19200, 19231, 19200, 19200, 19200},
    {TBaudRate::br38400, 38462, 38400, 38400, 38400},
    // The PL2303TA runs rates off its list through a divisor: 56009 for 56000.
    {TBaudRate::br56000, 56075, 55944, 55944, 56009},
    {TBaudRate::br57600, 57692, 57554, 57554, 57600},
    {TBaudRate::br115200, 115385, 115385, 115385, 115200},
    {TBaudRate::br128000, 127660, 127660, 127660, 128000},
    {TBaudRate::br256000, 255319, 255319, 255319, 256000},
};

long long factOf(const RateFacts& facts, const std::string& chip) {
    if (chip == "ch341")
        return facts.ch341;
    if (chip == "cp2102")
        return facts.cp2102;
    if (chip == "cp2104")
        return facts.cp2104;
    return facts.pl2303ta;
}

int bitsPerSecond(TBaudRate rate) {
    return rate == TBaudRate::brCustom ? 9600 : baudRateValue(rate);
}

bool within3Percent(long long chipRate, int asked) {
    return std::llabs(chipRate - asked) * 100 <= static_cast<long long>(asked) * 3;
}

class UsbChipTest : public PortTestBase, public testing::WithParamInterface<UsbChipProgram::Chip> {
protected:
    UsbChipTest()
        : module(std::make_unique<VirtualModule>()),
          chip(std::make_unique<UsbChipProgram>(GetParam(), module->devicePath())) {
        device = chip->waitForPort();
        port.setPort(device);
    }

    std::unique_ptr<VirtualModule> module;
    std::unique_ptr<UsbChipProgram> chip;
    std::string device;
};

TEST_P(UsbChipTest, ProbesTheModuleAt9600WithTheLinesOff) {
    ASSERT_FALSE(device.empty()) << "no tty of " << GetParam().driver;
    port.open();
    EXPECT_EQ(port.writeStr(u"AT"), 2);
    ASSERT_TRUE(runUntilReceived(2));
    EXPECT_EQ(receivedText(), u"OK");
    chip->settle();
    EXPECT_TRUE(within3Percent(chip->rate(), 9600)) << chip->rate();
    EXPECT_FALSE(chip->dtr());
    EXPECT_FALSE(chip->rts());
    EXPECT_TRUE(chip->stalls().empty()) << chip->stalls().front();
    RecordProperty("divisor", chip->divisor());
    port.close();
}

TEST_P(UsbChipTest, EveryPickerRateRunsAsTheDriverFactsSayOrIsRefused) {
    ASSERT_FALSE(device.empty());
    const std::string name = GetParam().name;
    for (const RateFacts& facts : kRateFacts) {
        const int asked = bitsPerSecond(facts.rate);
        const long long expected = factOf(facts, name);
        SCOPED_TRACE(baudRateName(facts.rate));
        port.setBaudRate(facts.rate);
        const std::string error = comPortError([&] { port.open(); });
        chip->settle();
        std::printf("%-9s %-7s asked %6d chip %7lld (%s) %s\n", name.c_str(),
                    baudRateName(facts.rate).c_str(), asked, chip->rate(), chip->divisor().c_str(),
                    error.empty() ? "taken" : "refused");
        if (expected == 0) {
            EXPECT_EQ(error, kRefused);
            EXPECT_FALSE(port.connected());
            continue;
        }
        ASSERT_EQ(error, "");
        EXPECT_EQ(chip->rate(), expected);
        EXPECT_TRUE(within3Percent(chip->rate(), asked));
        EXPECT_FALSE(chip->dtr());
        EXPECT_FALSE(chip->rts());
        port.close();
    }
    EXPECT_TRUE(chip->stalls().empty()) << chip->stalls().front();
}

TEST_P(UsbChipTest, WhatTheModuleSentWhileClosedComesAtOpenAsMuchAsTheChipKeeps) {
    ASSERT_FALSE(device.empty());
    port.open(); // the chip runs at 9600 from here on
    port.close();
    module->send("+READY\r\n");
    std::this_thread::sleep_for(200ms);
    port.open();
    ASSERT_TRUE(runUntilReceived(8));
    EXPECT_EQ(receivedText(), u"+READY\r\n");
    port.close();

    chunks.clear();
    const std::string flood(2000, 'x');
    module->send(flood);
    std::this_thread::sleep_for(3s); // 2000 bytes at 9600 baud
    chip->settle();
    port.open();
    ui.runFor(500ms);
    const std::size_t kept = receivedText().size();
    RecordProperty("kept", static_cast<int>(kept));
    std::printf("%s kept %zu of %zu bytes for a closed port\n", GetParam().name, kept,
                flood.size());
    EXPECT_GT(kept, 0u);
    EXPECT_LT(kept, flood.size()) << "a chip's buffer is not that big";
    EXPECT_EQ(receivedText(), std::u16string(kept, u'x'));
    port.close();
}

TEST_P(UsbChipTest, PulledWhileOpenTheReadFailsOnceAndPluggedAgainItIsANewTty) {
    ASSERT_FALSE(device.empty());
    std::size_t errorsAtClose = 99;
    port.onAfterClose = [&] {
        ++afterCloseCount;
        errorsAtClose = ui.errors().size();
    };
    port.open();
    chip->unplug();
    ASSERT_TRUE(ui.runUntil([&] { return !ui.errors().empty(); }));
    ui.runFor(200ms);
    ASSERT_EQ(ui.errors().size(), 1u);
    EXPECT_TRUE(isUnplugReport(ui.errors().front())) << ui.errors().front();
    EXPECT_FALSE(port.connected());
    EXPECT_EQ(afterCloseCount, 1);
    EXPECT_EQ(errorsAtClose, 0u);

    chip->plug();
    const std::string again = chip->waitForPort();
    ASSERT_FALSE(again.empty());
    RecordProperty("replugged", again);
    port.setPort(again);
    port.open();
    EXPECT_EQ(port.writeStr(u"AT"), 2);
    ASSERT_TRUE(runUntilReceived(2));
    EXPECT_EQ(receivedText(), u"OK");
    port.close();
}

INSTANTIATE_TEST_SUITE_P(Chips, UsbChipTest, testing::ValuesIn(kChips),
                         [](const testing::TestParamInfo<UsbChipProgram::Chip>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
