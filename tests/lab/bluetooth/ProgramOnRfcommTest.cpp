// SPDX-License-Identifier: GPL-3.0-or-later
// quenlo-btctl over the Bluetooth link: probe and set at any computer rate (none
// reaches the module), find-rate refused without a byte sent, a link lost while a
// reply is awaited or while the module streams (the module's side gone) ending the
// program with one read error, after which
// the next link works; and a radio that takes a second to bring the link up.
#include "ProgramRun.h"
#include "ProgramSteps.h"
#include "PullCases.h"
#include "RfcommModule.h"
#include "StreamPattern.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono;
using namespace std::chrono_literals;

std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

TEST(ProgramOnRfcomm, ProbeAndSetWorkAtAnyComputerRateAsNoneReachesTheModule) {
    RfcommModule module;
    ProgramRun set({"set", RfcommModule::kPort, "--name", "Bench01", "--pin", "4321",
                    "--module-rate", "57600"});
    EXPECT_EQ(set.exitStatus(), 0) << set.errors();
    EXPECT_EQ(module.moduleBaudRate(), 57600);
    // The module now runs at 57600; the computer's side at 1200 still reaches it.
    ProgramRun probe({"probe", RfcommModule::kPort, "--baud", "1200"});
    EXPECT_EQ(probe.exitStatus(), 0) << probe.errors();
    EXPECT_EQ(probe.out(), plainProbeSteps());
}

TEST(ProgramOnRfcomm, FindRateSaysTheModulesRateCantBeFoundThereAndSendsNothing) {
    RfcommModule module;
    ProgramRun run({"find-rate", RfcommModule::kPort});
    EXPECT_EQ(run.exitStatus(), 2);
    EXPECT_NE(run.errors().find("is a Bluetooth link; the computer's rate does not reach the "
                                "module"),
              std::string::npos)
        << run.errors();
    EXPECT_EQ(run.out(), "");
    EXPECT_FALSE(module.waitForHostOpen(true, 500ms)) << "the port was never opened";
    EXPECT_EQ(module.received(), "");
}

class LinkLost : public testing::TestWithParam<PullCase> {};

TEST_P(LinkLost, EndsTheProgramWithTheReadErrorOnceAndTheNextLinkWorks) {
    RfcommModule::Options options;
    options.answerCommands = false;
    {
        RfcommModule module(options);
        if (GetParam().streaming)
            module.startStream(std::string(kStreamPattern));
        ProgramRun run({"probe", RfcommModule::kPort, "--timeout", "30000"});
        ASSERT_TRUE(module.waitForReceived("AT", 20s)) << "the probe went out";
        const auto lost = steady_clock::now();
        module.hangUp();
        EXPECT_EQ(run.exitStatus(seconds(20)), 3) << run.errors();
        RecordProperty(
            "exit_after_loss_ms",
            static_cast<int>(duration_cast<milliseconds>(steady_clock::now() - lost).count()));
        EXPECT_EQ(occurrences(run.errors(), "quenlo-btctl: "), 1u) << run.errors();
        EXPECT_TRUE(
            run.errors().find("quenlo-btctl: ReadFile function failed (Error: 5)\n") !=
                std::string::npos ||
            run.errors().find("quenlo-btctl: ClearCommError function failed (Error: 5)\n") !=
                std::string::npos)
            << run.errors();
        module.stopStream();
    }

    const RfcommModule answering;
    ProgramRun again({"probe", RfcommModule::kPort});
    EXPECT_EQ(again.exitStatus(), 0) << again.errors();
    EXPECT_EQ(again.out(), plainProbeSteps());
}

// What is sent over the radio comes out of the module's serial pins: a silence here
// most often means a module that takes commands only on its serial side.
TEST(ProgramOnRfcomm, SilenceSaysAModuleTakesCommandsOnlyOnItsSerialSide) {
    RfcommModule::Options silent;
    silent.answerCommands = false;
    RfcommModule module(silent);
    for (const char* command : {"probe", "set"}) {
        SCOPED_TRACE(command);
        std::vector<std::string> arguments{command, RfcommModule::kPort, "--timeout", "500"};
        if (std::string(command) == "set")
            arguments.insert(arguments.end(), {"--command-set", "plain", "--name", "Bench01"});
        ProgramRun run(arguments);
        EXPECT_EQ(run.exitStatus(), 1) << run.errors();
        EXPECT_NE(run.errors().find("; this port is a Bluetooth link: a module takes commands "
                                    "only on its serial side (a USB serial adapter, a cable) "
                                    "while nothing is connected to it over the radio"),
                  std::string::npos)
            << run.errors();
    }
}

INSTANTIATE_TEST_SUITE_P(Bluetooth, LinkLost, pullCases(), pullCaseName);

// The reply is timed from when the command has left, not from its hand-over to the
// kernel: over a link that comes up a second late the probe and every command of set
// still get their full time-out.
TEST(ProgramOnRfcomm, ALinkThatComesUpASecondLateStillAnswersAtTheDefaultTimeOut) {
    RfcommModule::Options slow;
    slow.acceptAfter = 1000ms;
    RfcommModule module(slow);
    ProgramRun probe({"probe", RfcommModule::kPort});
    EXPECT_EQ(probe.exitStatus(), 0) << probe.errors();
    EXPECT_EQ(probe.out(), plainProbeSteps());
    ProgramRun set({"set", RfcommModule::kPort, "--name", "Slow01", "--pin", "1234"});
    EXPECT_EQ(set.exitStatus(), 0) << set.errors();
    EXPECT_NE(module.received().find("AT+NAMESlow01"), std::string::npos) << module.received();
}

} // namespace
