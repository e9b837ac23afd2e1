// SPDX-License-Identifier: GPL-3.0-or-later
// How long closing a port takes on each chip's driver, at slow and fast rates: the
// usb-serial drivers with a drain delay (pl2303: 256 characters' time) sleep in the
// last close, 2 s at 1200 baud and below. The figures show a plain descriptor's close
// and one with the rate raised first; the port's Disconnect must not sit in that sleep
// once its bytes have left, and must not cut off bytes still on their way.
#include "ComPort.h"
#include "LineSettings.h"
#include "UsbChipProgram.h"
#include "VirtualModule.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <thread>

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

// The kernel's last close sleeps for the chip's buffer to empty, from the rate alone
// (pl2303: 2 s at 1200 baud and below); the figures show it for a bare close and for
// one with the rate raised first. The port's Disconnect cuts that sleep once what was
// written has had the time to leave, and keeps it while bytes may still be in the chip:
// a command closed on at once still arrives whole.
TEST_P(CloseTime, DisconnectSkipsTheDrainSleepOnceTheBytesHaveLeftAndKeepsWhatIsStillGoing) {
    using namespace std::chrono_literals;
    VirtualModule module(VirtualModule::Options::recordOnly());
    UsbChipProgram chip(GetParam(), module.devicePath());
    const std::string device = chip.waitForPort();
    ASSERT_FALSE(device.empty());
    for (const unsigned rate : {1200u, 2400u, 9600u, 115200u}) {
        SCOPED_TRACE(rate);
        const double plain = closeSeconds(device, rate, 0);
        const double raised = closeSeconds(device, rate, 115200);
        TComPort port;
        port.setPort(device);
        TComSettings settings;
        settings.baudRate = TBaudRate::brCustom;
        settings.customBaudRate = static_cast<int>(rate);
        port.setSettings(settings);

        module.clearReceived();
        port.open();
        port.writeStr(u"AT");
        ASSERT_TRUE(module.waitForReceived("AT", 10s));
        std::this_thread::sleep_for(200ms);
        const Clock::time_point closing = Clock::now();
        port.close();
        const double portClose = secondsSince(closing);
        std::printf("%-9s %6u baud: close %.3f s, raised to 115200 first %.3f s; "
                    "Disconnect after the probe left %.3f s\n",
                    GetParam().name, rate, plain, raised, portClose);
        RecordProperty(std::to_string(rate), std::to_string(plain));
        EXPECT_LT(plain, 10.0) << "a close that hangs";
        // Far below the 2 s sleep at the slow rates, where it would show.
        EXPECT_LT(portClose, 1.0) << "the Disconnect sat in the drain sleep";

        const std::string command = "AT+NAMEclosedatonce";
        module.clearReceived();
        port.open();
        port.writeStr(u"AT+NAMEclosedatonce");
        port.close();
        EXPECT_TRUE(module.waitForReceived(command, 10s)) << module.received();
    }
    chip.settle();
}

INSTANTIATE_TEST_SUITE_P(Chips, CloseTime, testing::ValuesIn(kChips),
                         [](const testing::TestParamInfo<UsbChipProgram::Chip>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
