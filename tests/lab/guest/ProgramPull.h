// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ProgramRun.h"
#include "ProgramSteps.h"
#include "PullCases.h"
#include "StreamPattern.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

// quenlo-btctl on a USB line (a Line as in LinkScenarios.h whose module's hangUp()
// pulls the plug) pulled out while a reply is awaited or while the module streams:
// the program ends with the read's error at once, reported once, and a module
// plugged in afresh answers the next probe.
template <class Line> void expectPullEndsTheProgramOnceAndTheReplugWorks(const PullCase& pull) {
    using namespace std::chrono;
    using namespace std::chrono_literals;
    auto module = Line::module(false);
    if (pull.streaming)
        module->startStream(std::string(kStreamPattern));
    ProgramRun run({"probe", module->devicePath(), "--timeout", "30000"});
    ASSERT_TRUE(module->waitForReceived("AT", 20s)) << "the probe went out";
    const auto pulled = steady_clock::now();
    module->hangUp();
    EXPECT_EQ(run.exitStatus(seconds(20)), 3) << run.errors();
    testing::Test::RecordProperty(
        "exit_after_pull_ms",
        static_cast<int>(duration_cast<milliseconds>(steady_clock::now() - pulled).count()));
    // One report, of the read or of the query of what is waiting before it.
    std::size_t reports = 0;
    for (std::size_t at = run.errors().find("quenlo-btctl: "); at != std::string::npos;
         at = run.errors().find("quenlo-btctl: ", at + 1))
        ++reports;
    EXPECT_EQ(reports, 1u) << run.errors();
    EXPECT_TRUE(run.errors().find("quenlo-btctl: ReadFile function failed (Error: 5)\n") !=
                    std::string::npos ||
                run.errors().find("quenlo-btctl: ClearCommError function failed (Error: 5)\n") !=
                    std::string::npos)
        << run.errors();
    module->stopStream();

    module.reset();
    const auto answering = Line::module(true); // a replug, to a module that answers
    ProgramRun again({"probe", answering->devicePath()});
    EXPECT_EQ(again.exitStatus(), 0) << again.errors();
    EXPECT_EQ(again.out(), plainProbeSteps());
}
