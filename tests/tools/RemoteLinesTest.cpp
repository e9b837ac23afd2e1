// SPDX-License-Identifier: GPL-3.0-or-later
// The remote-module protocol's module request: quenlo-vmodule's own options give the
// module each command set and variant, read by the program's parser, and what the
// request can't be given is refused with the reason.
#include "RemoteLines.h"
#include "HostSide.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <thread>

using namespace std::chrono_literals;

namespace {

constexpr auto kWait = 5s;       // only an upper bound against hangs
constexpr auto kSilence = 300ms; // long enough that a reply would have come

class RemoteLinesTest : public ::testing::Test {
protected:
    // Name to device path, kept up to date by the two callbacks below.
    std::map<std::string, std::string> devices;
    // The first callback records a registered module's device, and the second forgets it when the
    // module is removed.
    RemoteLines lines{
        [this](const std::string& name, const std::string& device) { devices[name] = device; },
        [this](const std::string& name) { devices.erase(name); }};
};

// Each row gives a module request's options, then one command sent over its device and the exact
// reply expected.
TEST_F(RemoteLinesTest, TheModulesOptionsGiveEachSetAndVariant) {
    const struct {
        std::string words;
        std::string command;
        std::string reply;
    } cases[] = {
        {"", "AT+NAMEGarden", "OKsetname"},
        {"--keeps-rate", "AT+BAUD7", "OK9600"},
        {"--command-set crlf", "AT+PSWD=4321\r\n", "OK\r\n"},
        {"--command-set crlf --quoted-pin", "AT+PSWD=4321\r\n", "ERROR:(1D)\r\n"},
        {"--command-set okplus", "AT+VERS?", "quenlo-vmodule-okplus"},
        {"--command-set okplus --version-query verr", "AT+VERR?", "quenlo-vmodule-okplus"},
        {"--command-set okplus --query-form key", "AT+NAME?", "OK+NAME:quenlo-vmodule"},
        {"--command-set okplus --line-end crlf", "AT\r\n", "OK\r\n"},
        // The remote's own words and the module's options together.
        {"pieces 2 10 --command-set okplus", "AT", "OK"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.words);
        // Every pass asks again for COM7, so each case starts with a module built from its own
        // options.
        ASSERT_EQ(lines.handle("module COM7 " + c.words), "ok");
        // at() throws when COM7 was never registered, which fails the case.
        HostSide host(devices.at("COM7"));
        host.write(c.command);
        EXPECT_EQ(host.readCount(c.reply.size(), kWait), c.reply);
        // Checks that nothing follows the reply.
        EXPECT_EQ(host.readUntilQuiet(kSilence), "");
    }
}

TEST_F(RemoteLinesTest, TheGuardTimeStoredRateAndPowerCycleOfAnOkPlusModule) {
    // An okplus module with a 1000 ms guard time, which starts when a reply has gone out.
    ASSERT_EQ(lines.handle("module COM7 --command-set okplus --guard-time 1000"), "ok");
    HostSide host(devices.at("COM7"));
    host.write("AT");
    EXPECT_EQ(host.readCount(2, kWait), "OK");
    // This comes straight after the "OK", so it is lost and the stored rate stays at 9600.
    host.write("AT+BAUD3"); // within the guard time: lost
    EXPECT_EQ(host.readUntilQuiet(kSilence), "");
    EXPECT_EQ(lines.handle("storedrate COM7"), "ok 9600");
    // One second later the guard time is over, and the same command is taken.
    std::this_thread::sleep_for(1s);
    host.write("AT+BAUD3");
    EXPECT_EQ(host.readCount(8, kWait), "OK+Set:3");
    // Code 3 stores 57600. powercycle answers with the rate the module comes back at, which is
    // that stored rate.
    EXPECT_EQ(lines.handle("storedrate COM7"), "ok 57600");
    EXPECT_EQ(lines.handle("powercycle COM7"), "ok 57600");
}

TEST_F(RemoteLinesTest, WhatAModuleRequestCantBeGivenIsRefusedWithTheReason) {
    const struct {
        std::string words;
        std::string reply;
    } cases[] = {
        {"--command-set bogus", "error --command-set wants plain, crlf or okplus, not \"bogus\""},
        {"--quoted-pin", "error --quoted-pin is for --command-set crlf"},
        {"--name Other", "error --name, --stream, --help and --version are not for a remote "
                         "module"},
        {"--stream", "error --name, --stream, --help and --version are not for a remote module"},
        {"pieces 1", "error pieces wants a size and a pause"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.words);
        // A refused request must leave no device registered under the name.
        EXPECT_EQ(lines.handle("module COM7 " + c.words), c.reply);
        EXPECT_EQ(devices.count("COM7"), 0u);
    }
}

} // namespace
