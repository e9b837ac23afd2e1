// SPDX-License-Identifier: GPL-3.0-or-later
// quenlo-btctl on the firmware that differs, at its pace: a module that loses a command
// that comes too soon after its last reply, the "OK+" set's two version queries and its
// clone that wants CR LF, and CR LF firmware that moves to a new rate at once. What each
// command costs on each is printed, not held to a figure.
#include "ProgramRun.h"
#include "ProgramSteps.h"

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <iostream>

using namespace std::chrono_literals;
using CommandSet = VirtualModule::CommandSet;

namespace {

// Users of the own set's modules report about one command a second.
constexpr std::chrono::milliseconds kGuardTime{800};

struct Variant {
    std::string label;
    VirtualModule::Options options;
    std::string pin;      // one the set takes
    std::string infoName; // the name line info prints; empty: the set reports no name
};

VirtualModule::Options variant(CommandSet set, std::chrono::milliseconds guard) {
    VirtualModule::Options options = moduleOf(set);
    options.guardTime = guard;
    return options;
}

std::vector<Variant> variants() {
    VirtualModule::Options verr = variant(CommandSet::OkPlus, kGuardTime);
    verr.okPlusVersionQuery = VirtualModule::VersionQuery::Verr;
    VirtualModule::Options okPlusCrLf = variant(CommandSet::OkPlus, kGuardTime);
    okPlusCrLf.okPlusCrLf = true;
    return {
        {"plain, guard time", variant(CommandSet::Plain, kGuardTime), "4321", ""},
        {"okplus, guard time", variant(CommandSet::OkPlus, kGuardTime), "654321",
         "name: \"Bench02\"\n"},
        {"okplus answering AT+VERR?, guard time", verr, "654321", "name: \"Bench02\"\n"},
        {"okplus wanting CR LF, guard time", okPlusCrLf, "654321", "name: \"Bench02\"\n"},
        {"crlf", variant(CommandSet::CrLf, 0ms), "4321", "name: \"Bench02\"\n"},
    };
}

std::string costOf(const std::chrono::steady_clock::time_point& started) {
    return std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(
                              std::chrono::steady_clock::now() - started)
                              .count()) +
           " ms";
}

// One test a variant: each waits out many guard times.
class FirmwareVariant : public testing::TestWithParam<Variant> {};

// probe, set, then info at once, as a user runs them: the module may still be deaf from
// the last reply of the run before.
TEST_P(FirmwareVariant, SetThenInfoAtOnce) {
    const Variant& v = GetParam();
    VirtualModule module(v.options);
    auto started = std::chrono::steady_clock::now();
    ProgramRun probe({"probe", module.devicePath()});
    EXPECT_EQ(probe.exitStatus(), 0) << probe.out() << probe.errors();
    std::cout << v.label << ": probe " << costOf(started);

    started = std::chrono::steady_clock::now();
    ProgramRun set({"set", module.devicePath(), "--name", "Bench02", "--pin", v.pin});
    EXPECT_EQ(set.exitStatus(), 0) << set.out() << set.errors();
    std::cout << ", set name and PIN " << costOf(started);
    EXPECT_EQ(module.name(), "Bench02");
    EXPECT_EQ(module.pin(), v.pin);

    started = std::chrono::steady_clock::now();
    ProgramRun info({"info", module.devicePath()});
    EXPECT_EQ(info.exitStatus(), 0) << info.out() << info.errors();
    std::cout << ", info " << costOf(started) << "\n";
    for (const std::string& line :
         {v.infoName, v.infoName.empty() ? "version: " : "pin: \"" + v.pin + "\"\n"})
        EXPECT_NE(info.out().find(line), std::string::npos) << info.out();
}

TEST_P(FirmwareVariant, TheModuleRate) {
    const Variant& v = GetParam();
    VirtualModule module(v.options);
    const auto started = std::chrono::steady_clock::now();
    ProgramRun run({"set", module.devicePath(), "--module-rate", "57600"});
    EXPECT_EQ(run.exitStatus(), 0) << run.out() << run.errors();
    std::cout << v.label << ": set module rate " << costOf(started) << "\n";
    EXPECT_EQ(module.storedBaudRate(), 57600);
}

INSTANTIATE_TEST_SUITE_P(EachOne, FirmwareVariant, testing::ValuesIn(variants()),
                         [](const testing::TestParamInfo<Variant>& info) {
                             std::string name;
                             for (const char c : info.param.label)
                                 if (std::isalnum(static_cast<unsigned char>(c)))
                                     name += c;
                             return name;
                         });

// Its "OK" said the rate was taken; the read-back at the old rate is noise, at the new
// one it works.
TEST(FirmwareVariants, CrLfFirmwareAtItsNewRateAtOnceIsReadBackThere) {
    VirtualModule::Options options = moduleOf(CommandSet::CrLf);
    options.uartAtOnce = true;
    VirtualModule module(options);
    ProgramRun run({"set", module.devicePath(), "--module-rate", "57600"});
    EXPECT_EQ(run.exitStatus(), 0) << run.out() << run.errors();
    EXPECT_EQ(module.moduleBaudRate(), 57600);
    EXPECT_NE(run.out().find("\"AT+UART?\\x0D\\x0A\" -> \"+UART:57600,0,0\\x0D\\x0AOK\\x0D\\x0A\" "
                             "(at 57600 baud)"),
              std::string::npos)
        << run.out();
    EXPECT_TRUE(run.out().ends_with("the module moved to 57600 baud at once, its commands too "
                                    "(read back there): give --baud 57600 to talk to it\n"))
        << run.out();
}

} // namespace
