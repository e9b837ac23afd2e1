// SPDX-License-Identifier: GPL-3.0-or-later
// The command sets over a real pseudo-terminal: what the host reads, and the rates
// the module runs at.
#include "HostSide.h"
#include "VirtualModule.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

using namespace std::chrono_literals;

namespace {

constexpr auto kWait = 5s;       // only an upper bound against hangs
constexpr auto kSilence = 300ms; // long enough that a reply would have come

VirtualModule::Options optionsOf(VirtualModule::CommandSet set) {
    VirtualModule::Options options;
    options.quietGap = 30ms;
    options.commandSet = set;
    return options;
}

// Sends a command and reads a reply of the expected size.
std::string reply(HostSide& host, std::string_view command, std::size_t size) {
    host.write(command);
    return host.readCount(size, kWait);
}

TEST(CommandSetsOnLine, TheQuotedPinFirmwareTakesOnlyTheQuotedForm) {
    auto options = optionsOf(VirtualModule::CommandSet::CrLf);
    options.quotedPin = true;
    VirtualModule module(options);
    HostSide host(module.devicePath());
    EXPECT_EQ(reply(host, "AT+PSWD=4321\r\n", 12), "ERROR:(1D)\r\n");
    EXPECT_EQ(module.pin(), "1234");
    EXPECT_EQ(reply(host, "AT+PSWD=\"4321\"\r\n", 4), "OK\r\n");
    EXPECT_EQ(module.pin(), "4321");
    EXPECT_EQ(reply(host, "AT+PSWD?\r\n", 17), "+PIN:\"4321\"\r\nOK\r\n");
    EXPECT_EQ(host.readUntilQuiet(kSilence), "");
}

TEST(CommandSetsOnLine, TheOkPlusModuleTakesItsStoredRateOnlyAtAPowerCycle) {
    VirtualModule module(optionsOf(VirtualModule::CommandSet::OkPlus));
    HostSide host(module.devicePath(), 9600);
    EXPECT_EQ(reply(host, "AT+BAUD4", 8), "OK+Set:4");
    EXPECT_EQ(module.storedBaudRate(), 115200);
    // Still at its old rate until it is switched off and on.
    EXPECT_EQ(reply(host, "AT", 2), "OK");
    EXPECT_EQ(module.moduleBaudRate(), 9600);

    EXPECT_EQ(module.powerCycle(), 115200);
    EXPECT_EQ(module.moduleBaudRate(), 115200);
    host.write("AT");
    EXPECT_EQ(host.readUntilQuiet(kSilence), "") << "a host at the old rate is not understood";
    host.setRate(115200);
    EXPECT_EQ(reply(host, "AT+BAUD?", 8), "OK+Get:4");
    EXPECT_EQ(module.powerCycle(), 115200);
}

TEST(CommandSetsOnLine, APlainModuleThatKeepsItsRateStaysWhereItWas) {
    auto options = optionsOf(VirtualModule::CommandSet::Plain);
    options.keepsRate = true;
    VirtualModule module(options);
    HostSide host(module.devicePath(), 9600);
    EXPECT_EQ(reply(host, "AT+BAUD7", 6), "OK9600");
    EXPECT_EQ(module.moduleBaudRate(), 9600);
    EXPECT_EQ(reply(host, "AT", 2), "OK");
    EXPECT_EQ(host.readUntilQuiet(kSilence), "");
}

TEST(CommandSetsOnLine, ACommandWithinTheGuardTimeAfterAReplyIsLostInEachSet) {
    constexpr auto kGuard = 1000ms;
    const struct {
        VirtualModule::CommandSet set;
        std::string command;
        std::string reply;
        std::string rename; // lost: it neither answers nor changes the name
    } cases[] = {
        {VirtualModule::CommandSet::Plain, "AT", "OK", "AT+NAMEGarden"},
        // Lost whole: not held as the start of the next line either.
        {VirtualModule::CommandSet::CrLf, "AT\r\n", "OK\r\n", "AT+NAME=Garden\r\nAT"},
        {VirtualModule::CommandSet::OkPlus, "AT", "OK", "AT+NAMEGarden"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        auto options = optionsOf(c.set);
        options.guardTime = kGuard;
        VirtualModule module(options);
        HostSide host(module.devicePath());
        EXPECT_EQ(reply(host, c.command, c.reply.size()), c.reply) << "no reply yet: no guard";
        const auto replied = std::chrono::steady_clock::now();
        host.write(c.rename);
        EXPECT_EQ(host.readUntilQuiet(kSilence), "");
        EXPECT_EQ(module.name(), "quenlo-vmodule");
        // The module's reply ended before the host read it, so this is past the guard.
        std::this_thread::sleep_until(replied + kGuard + 50ms);
        EXPECT_EQ(reply(host, c.command, c.reply.size()), c.reply);
        EXPECT_EQ(host.readUntilQuiet(kSilence), "");
    }
}

TEST(CommandSetsOnLine, CrLfFirmwareThatMovesAtOnceAnswersTheOldRateWithNoise) {
    auto options = optionsOf(VirtualModule::CommandSet::CrLf);
    options.uartAtOnce = true;
    VirtualModule module(options);
    HostSide host(module.devicePath(), 9600);
    EXPECT_EQ(reply(host, "AT+UART=115200,0,0\r\n", 4), "OK\r\n") << "its OK at the old rate";
    EXPECT_EQ(module.moduleBaudRate(), 115200);
    // The read-back at the old rate: an answer the host can't read.
    const std::string noise = reply(host, "AT+UART?\r\n", 11);
    EXPECT_EQ(noise.size(), 11u);
    EXPECT_TRUE(std::ranges::all_of(noise, [](char c) { return (c & 0x80) != 0; })) << noise;
    host.setRate(115200);
    EXPECT_EQ(reply(host, "AT+UART?\r\n", 22), "+UART:115200,0,0\r\nOK\r\n");
    EXPECT_EQ(host.readUntilQuiet(kSilence), "");
}

} // namespace
