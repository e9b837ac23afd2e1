// SPDX-License-Identifier: GPL-3.0-or-later
// Builds on the kernel's termios2, so <termios.h> stays out of this file.
#include "LineSettings.h"
#include "BaudRate.h"
#include "ComPort.h"
#include "PtyPair.h"

#include <gtest/gtest.h>

#include <sys/ioctl.h>

namespace {

struct RateCase {
    TBaudRate rate;
    unsigned bitsPerSecond;
};

// Every entry of the baud-rate picker; "Custom" runs at the custom rate, 9600.
const RateCase pickerRates[] = {
    {TBaudRate::brCustom, 9600},   {TBaudRate::br110, 110},       {TBaudRate::br300, 300},
    {TBaudRate::br600, 600},       {TBaudRate::br1200, 1200},     {TBaudRate::br2400, 2400},
    {TBaudRate::br4800, 4800},     {TBaudRate::br9600, 9600},     {TBaudRate::br14400, 14400},
    {TBaudRate::br19200, 19200},   {TBaudRate::br38400, 38400},   {TBaudRate::br56000, 56000},
    {TBaudRate::br57600, 57600},   {TBaudRate::br115200, 115200}, {TBaudRate::br128000, 128000},
    {TBaudRate::br256000, 256000},
};

// Raw 8N1 without flow control, at exactly `bitsPerSecond` both ways.
void expectRawLine(const termios2& line, unsigned bitsPerSecond) {
    EXPECT_EQ(line.c_ospeed, bitsPerSecond);
    EXPECT_EQ(line.c_ispeed, bitsPerSecond);
    EXPECT_EQ(line.c_cflag & CSTOPB, 0u) << "one stop bit";
    EXPECT_EQ(line.c_cflag & CRTSCTS, 0u);
    EXPECT_EQ(line.c_cflag & (CLOCAL | CREAD), tcflag_t(CLOCAL | CREAD));
    EXPECT_EQ(line.c_iflag & (IXON | IXOFF | IXANY), 0u);
    EXPECT_EQ(line.c_iflag & (ICRNL | INLCR | IGNCR | ISTRIP | PARMRK | BRKINT), 0u);
    EXPECT_EQ(line.c_oflag & OPOST, 0u);
    EXPECT_EQ(line.c_lflag & (ICANON | ECHO | ECHONL | ISIG | IEXTEN), 0u);
}

} // namespace

// The first thing done to a freshly opened tty: what arrives is neither echoed nor
// translated, and the chip's own settings (rate, framing) are not touched.
TEST(LineSettings, AQuietLineEchoesAndTranslatesNothingAndKeepsTheChipsSettings) {
    termios2 cooked{};
    cooked.c_iflag = cooked.c_oflag = cooked.c_cflag = cooked.c_lflag = ~tcflag_t{0};
    cooked.c_ispeed = cooked.c_ospeed = 4800;
    const termios2 quiet = quietLineSettings(cooked);
    EXPECT_EQ(quiet.c_lflag & (ICANON | ECHO | ECHOE | ECHOK | ECHONL | ISIG | IEXTEN), 0u);
    EXPECT_EQ(quiet.c_iflag & (ICRNL | INLCR | IGNCR | ISTRIP | IXON | IXOFF), 0u);
    EXPECT_EQ(quiet.c_oflag & OPOST, 0u);
    EXPECT_EQ(quiet.c_cflag, cooked.c_cflag);
    EXPECT_EQ(quiet.c_ispeed, 4800u);
    EXPECT_EQ(quiet.c_ospeed, 4800u);
}

TEST(LineSettings, BuildsRaw8N1AtTheExactRateFromAnyStartingPoint) {
    // A line with every flag on (cooked, parity, two stop bits, flow control) must
    // come out clean.
    termios2 cooked{};
    cooked.c_iflag = cooked.c_oflag = cooked.c_cflag = cooked.c_lflag = ~tcflag_t{0};
    for (const RateCase& rate : pickerRates) {
        SCOPED_TRACE(rate.bitsPerSecond);
        const termios2 line = rawLineSettings(cooked, rate.bitsPerSecond);
        expectRawLine(line, rate.bitsPerSecond);
        EXPECT_EQ(line.c_cflag & CSIZE, tcflag_t(CS8));
        EXPECT_EQ(line.c_cflag & (PARENB | PARODD | CMSPAR), 0u);
        EXPECT_EQ(line.c_iflag & INPCK, 0u);
    }
    // Rates without a classic constant are carried by BOTHER.
    EXPECT_EQ(rawLineSettings(cooked, 14400).c_cflag & CBAUD, tcflag_t(BOTHER));
    EXPECT_EQ(rawLineSettings(cooked, 9600).c_cflag & CBAUD, tcflag_t(B9600));
}

TEST(LineSettings, EveryPickerRateReadsBackFromThePseudoTerminal) {
    PtyPair pty;
    TComPort port;
    port.setPort(pty.slavePath());
    for (const RateCase& rate : pickerRates) {
        SCOPED_TRACE(baudRateName(rate.rate));
        port.setBaudRate(rate.rate);
        port.open();
        // The master reports the slave's settings.
        termios2 line{};
        ASSERT_EQ(::ioctl(pty.master(), TCGETS2, &line), 0);
        expectRawLine(line, rate.bitsPerSecond);
        EXPECT_EQ(line.c_cc[VMIN], 0) << "reads return at once";
        EXPECT_EQ(line.c_cc[VTIME], 0);
        port.close();
    }
}

TEST(LineSettings, CustomEntryRunsAtTheCustomRate) {
    PtyPair pty;
    TComPort port;
    port.setPort(pty.slavePath());
    TComSettings settings;
    settings.baudRate = TBaudRate::brCustom;
    settings.customBaudRate = 31250;
    port.setSettings(settings);
    port.open();
    termios2 line{};
    ASSERT_EQ(::ioctl(pty.master(), TCGETS2, &line), 0);
    EXPECT_EQ(line.c_ospeed, 31250u);
}

TEST(LineSettings, ARateTheDriverHandsBackOtherwiseIsNotRun) {
    // What a driver may hand back after being asked for a rate: the rate itself, its
    // nearest (a USB adapter's divisor), or the rate it kept because its clock can't
    // make the asked one (a 16550 asked for 256000 keeps 9600).
    struct Case {
        unsigned asked, outSpeed, inSpeed;
        bool runs;
    };
    const Case cases[] = {
        {9600, 9600, 9600, true},        {256000, 9600, 9600, false},
        {128000, 9600, 9600, false},     {56000, 57600, 57600, true}, // +2.86%
        {14400, 14400, 14832, true},     {115200, 111800, 111800, true},
        {115200, 111500, 115200, false}, {300, 310, 300, false}, // +3.3%
        {1200, 1200, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.asked << " -> " << c.outSpeed << "/" << c.inSpeed);
        termios2 line{};
        line.c_ospeed = c.outSpeed;
        line.c_ispeed = c.inSpeed;
        EXPECT_EQ(runsBaudRate(line, c.asked), c.runs);
    }
}
