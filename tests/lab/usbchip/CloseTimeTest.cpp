// SPDX-License-Identifier: GPL-3.0-or-later
// How long closing a port takes on each chip's driver, at slow and fast rates: the
// usb-serial drivers with a drain delay (pl2303: 256 characters' time) sleep in the
// last close, 2 s at 1200 baud and below. Figures only; the bound catches a hang.
// Beside the port layer's own open and close, a plain descriptor shows what raising
// the rate just before the close saves.
#include "ComPort.h"
#include "LineSettings.h"
#include "UsbChipProgram.h"
#include "VirtualModule.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void setRate(int fd, unsigned rate) {
    termios2 line{};
    ASSERT_EQ(::ioctl(fd, TCGETS2, &line), 0);
    const termios2 raw = rawLineSettings(line, rate);
    ASSERT_EQ(::ioctl(fd, TCSETS2, &raw), 0);
}

// Seconds the last close of `device` takes at `rate`, the line raised to
// `rateAtClose` first when that is not 0.
double closeSeconds(const std::string& device, unsigned rate, unsigned rateAtClose) {
    const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    EXPECT_GE(fd, 0) << device;
    if (fd < 0)
        return -1;
    setRate(fd, rate);
    if (rateAtClose != 0)
        setRate(fd, rateAtClose);
    const Clock::time_point start = Clock::now();
    ::close(fd);
    return secondsSince(start);
}

const UsbChipProgram::Chip kChips[] = {
    {"ch341", "ch341-uart", 1}, {"cp2102", "cp210x", 2}, {"pl2303ta", "pl2303", 4}};

class CloseTime : public testing::TestWithParam<UsbChipProgram::Chip> {};

TEST_P(CloseTime, OfTheLastCloseAtEachRateAndWithTheRateRaisedFirst) {
    VirtualModule module;
    UsbChipProgram chip(GetParam(), module.devicePath());
    const std::string device = chip.waitForPort();
    ASSERT_FALSE(device.empty());
    for (const unsigned rate : {1200u, 2400u, 9600u, 115200u}) {
        const double plain = closeSeconds(device, rate, 0);
        const double raised = closeSeconds(device, rate, 115200);
        // The port layer's open and close, as Connect and Disconnect use them.
        TComPort port;
        port.setPort(device);
        TComSettings settings;
        settings.baudRate = TBaudRate::brCustom;
        settings.customBaudRate = static_cast<int>(rate);
        port.setSettings(settings);
        const Clock::time_point opened = Clock::now();
        port.open();
        const double openSeconds = secondsSince(opened);
        const Clock::time_point closing = Clock::now();
        port.close();
        const double portClose = secondsSince(closing);
        std::printf("%-9s %6u baud: close %.3f s, raised to 115200 first %.3f s; "
                    "TComPort open %.3f s close %.3f s\n",
                    GetParam().name, rate, plain, raised, openSeconds, portClose);
        RecordProperty(std::to_string(rate), std::to_string(plain));
        EXPECT_LT(plain, 10.0) << "a close that hangs";
        EXPECT_LT(portClose, 10.0) << "a close that hangs";
    }
    chip.settle();
}

INSTANTIATE_TEST_SUITE_P(Chips, CloseTime, testing::ValuesIn(kChips),
                         [](const testing::TestParamInfo<UsbChipProgram::Chip>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
