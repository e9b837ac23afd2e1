// SPDX-License-Identifier: GPL-3.0-or-later
// quenlo-btctl on a board's own USB serial port (cdc_acm) and on lab-usb-chip's chips:
// pulled out while a reply is awaited or while the module streams, and bytes the gadget held from
// before the open, as a board keeps what its module sent while no program had the port: they are no
// reply, and nothing of them goes back to the module once the board's tty has been opened before.
#include "GadgetLine.h"
#include "LabLine.h"
#include "ProgramPull.h"
#include "ProgramRun.h"
#include "ProgramSteps.h"

#include <gtest/gtest.h>

namespace {

class GadgetPulled : public testing::TestWithParam<PullCase> {};

TEST_P(GadgetPulled, EndsTheProgramWithTheReadErrorOnceAndTheReplugWorks) {
    expectPullEndsTheProgramOnceAndTheReplugWorks<AcmLine>(GetParam());
}

INSTANTIATE_TEST_SUITE_P(CdcAcm, GadgetPulled, pullCases(), pullCaseName);

// The same pulls on each of lab-usb-chip's chips, whose drivers see the unplug their
// own way (usb-serial's disconnect, not cdc_acm's).
template <class Line> class ChipPulled : public testing::Test {};
TYPED_TEST_SUITE(ChipPulled, ChipLines, LabLineNames);

TYPED_TEST(ChipPulled, EndsTheProgramWithTheReadErrorOnceAndTheReplugWorks) {
    for (const PullCase& pull : kPullCases) {
        SCOPED_TRACE(pull.name);
        expectPullEndsTheProgramOnceAndTheReplugWorks<TypeParam>(pull);
    }
}

TEST(HeldBeforeTheOpen, AnEventLineFromASilentModuleIsNoReply) {
    const auto module = AcmLine::module(false);
    module->sendHeld("OK+LOST\r\n");
    ProgramRun run({"probe", module->devicePath()});
    EXPECT_EQ(run.exitStatus(), 1) << run.out() << run.errors();
    EXPECT_NE(run.errors().find("no reply"), std::string::npos) << run.errors();
    EXPECT_TRUE(module->waitForReceived("AT", std::chrono::seconds(5))) << "the probe went out";
}

// The board was connected before, so its tty has the program's settings: the first
// open after a plug-in has the kernel's defaults, and cdc_acm's open waits on the bus
// (it raises DTR and RTS) after its reads are out, so what comes in that wait is
// echoed back before the program can make the line quiet.
TEST(HeldBeforeTheOpen, ABannerIsNotTakenForTheAnswer) {
    const auto module = AcmLine::module(true);
    ProgramRun before({"probe", module->devicePath()});
    ASSERT_EQ(before.exitStatus(), 0) << before.errors();
    module->sendHeld("+READY\r\n");
    module->clearReceived();
    ProgramRun run({"probe", module->devicePath()});
    EXPECT_EQ(run.exitStatus(), 0) << run.out() << run.errors();
    EXPECT_EQ(run.out(), plainProbeSteps());
    std::string probes;
    for (const std::string& probe : probesOf(VirtualModule::CommandSet::Plain))
        probes += probe;
    EXPECT_EQ(module->received(), probes) << "nothing of the banner goes back";
}

// On a slow line a long command takes longer to leave than the reply's time-out: the
// chip takes a packet only once its line has sent the one before, so the rest waits
// in the host's driver. The reply is timed from when the command has left, not from
// its hand-over to the driver.
TEST(SlowLine, TheReplyIsTimedFromWhenTheCommandHasLeft) {
    VirtualModule::Options options;
    options.moduleBaudRate = 1200;
    const auto module = Pl2303TaLine::withModule(options);
    const std::string name(150, 'N'); // 157 bytes at 1200 baud: 1.3 s on the wire
    ProgramRun run(
        {"set", module->devicePath(), "--baud", "1200", "--name", name, "--timeout", "500"});
    EXPECT_EQ(run.exitStatus(), 0) << run.out() << run.errors();
    EXPECT_EQ(run.out(), plainProbeSteps() + step("AT+NAME" + name, "\"OKsetname\""));
    EXPECT_NE(module->received().find("AT+NAME" + name), std::string::npos);
}

} // namespace
