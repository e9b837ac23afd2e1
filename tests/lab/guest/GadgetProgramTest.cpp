// SPDX-License-Identifier: GPL-3.0-or-later
// quenlo-btctl on a board's own USB serial port (cdc_acm): pulled out while a reply
// is awaited or while the module streams, and bytes the gadget held from before the
// open, as a board keeps what its module sent while no program had the port: they
// are no reply, and nothing of them goes back to the module.
#include "GadgetLine.h"
#include "ProgramPull.h"
#include "ProgramRun.h"

#include <gtest/gtest.h>

namespace {

class GadgetPulled : public testing::TestWithParam<PullCase> {};

TEST_P(GadgetPulled, EndsTheProgramWithTheReadErrorOnceAndTheReplugWorks) {
    expectPullEndsTheProgramOnceAndTheReplugWorks<AcmLine>(GetParam());
}

INSTANTIATE_TEST_SUITE_P(CdcAcm, GadgetPulled, pullCases(), pullCaseName);

TEST(HeldBeforeTheOpen, AnEventLineFromASilentModuleIsNoReply) {
    const auto module = AcmLine::module(false);
    module->sendHeld("OK+LOST\r\n");
    ProgramRun run({"probe", module->devicePath()});
    EXPECT_EQ(run.exitStatus(), 1) << run.out() << run.errors();
    EXPECT_NE(run.errors().find("no reply"), std::string::npos) << run.errors();
    EXPECT_TRUE(module->waitForReceived("AT", std::chrono::seconds(5))) << "the probe went out";
}

TEST(HeldBeforeTheOpen, ABannerIsNotTakenForTheAnswer) {
    const auto module = AcmLine::module(true);
    module->sendHeld("+READY\r\n");
    ProgramRun run({"probe", module->devicePath()});
    EXPECT_EQ(run.exitStatus(), 0) << run.out() << run.errors();
    EXPECT_EQ(run.out(), "\"AT\" -> \"OK\"\n");
}

// A port just plugged in has the tty's defaults (echo, CR to LF) until the program
// sets the line; held bytes that arrive in that moment must not go back out.
TEST(HeldBeforeTheOpen, TheModuleReceivesExactlyTheProbeAndNoEchoOfWhatWasHeld) {
    const auto module = AcmLine::module(true);
    module->sendHeld("+READY\r\n");
    ProgramRun run({"probe", module->devicePath()});
    run.exitStatus();
    testing::Test::RecordProperty("received", module->received());
    EXPECT_EQ(module->received(), "AT");
}

} // namespace
