// SPDX-License-Identifier: GPL-3.0-or-later
// quenlo-btctl on the kernel's drivers: a rate the chip can't make is a port error,
// and a USB adapter pulled out while a reply is awaited or while the module streams
// ends the program with the read's error at once, after which the replugged adapter
// works without anything else done.
#include "LabLine.h"
#include "ProgramPull.h"
#include "ProgramSteps.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using namespace std::chrono;
using namespace std::chrono_literals;

TEST(ProgramOnDrivers, ARateTheUartCantMakeIsAPortErrorNotASilentOtherRate) {
    LabModule module(Uart::kName);
    ProgramRun run({"probe", module.devicePath(), "--baud", "256000"});
    EXPECT_EQ(run.exitStatus(), 3);
    EXPECT_NE(run.errors().find("SetCommState function failed (Error: 22)"), std::string::npos)
        << run.errors();
    EXPECT_EQ(run.out().find("OK"), std::string::npos);
    EXPECT_EQ(module.received(), "") << "nothing goes out on a line at the wrong rate";
}

TEST(ProgramOnDrivers, FindRateAnswersAtTheModulesRateOnTheUart) {
    LabModule module(Uart::kName);
    ProgramRun run({"find-rate", module.devicePath(), "--timeout", "500"});
    EXPECT_EQ(run.exitStatus(seconds(60)), 0) << run.errors();
    EXPECT_TRUE(run.out().ends_with(plainProbeSteps(" (at 9600 baud)") + "9600\n")) << run.out();
}

class AdapterPulled : public testing::TestWithParam<PullCase> {};

TEST_P(AdapterPulled, EndsTheProgramWithTheReadErrorOnceAndTheReplugWorks) {
    expectPullEndsTheProgramOnceAndTheReplugWorks<LabLine<UsbAdapter>>(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Lab, AdapterPulled, pullCases(), pullCaseName);

TEST(ProgramOnDrivers, TheSameAdapterPluggedBackInWorksWithoutARestartOfAnything) {
    LabModule module(UsbAdapter::kName);
    module.hangUp();
    ProgramRun gone({"probe", module.devicePath()});
    EXPECT_EQ(gone.exitStatus(), 3);
    EXPECT_NE(gone.errors().find("Unable to open com port (Error: 2)"), std::string::npos)
        << gone.errors();
    module.plugBackIn();
    ProgramRun back({"probe", module.devicePath()});
    EXPECT_EQ(back.exitStatus(), 0) << back.errors();
}

} // namespace
