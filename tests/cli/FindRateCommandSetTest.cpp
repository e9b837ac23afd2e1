// SPDX-License-Identifier: GPL-3.0-or-later
// quenlo-btctl find-rate with each command set: the set found with the rate, and a
// silent rate costing one time-out.
#include "ProgramRun.h"
#include "ProgramSteps.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using CommandSet = VirtualModule::CommandSet;

namespace {

TEST(FindRateCommandSet, FindsTheRateAndTheSetOfAModuleOfEachSet) {
    const struct {
        CommandSet set;
        std::string name;
        std::string lastProbe; // at the module's rate
    } cases[] = {
        {CommandSet::Plain, "plain", "AT+VERS?"},
        {CommandSet::OkPlus, "okplus", "AT+VERS?"},
        {CommandSet::CrLf, "crlf", "\r\nAT\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VirtualModule module(moduleOf(c.set, 38400));
        ProgramRun run({"find-rate", module.devicePath(), "--timeout", "300"});
        EXPECT_EQ(run.exitStatus(), 0) << run.errors();
        EXPECT_TRUE(run.out().ends_with("command set: " + c.name + "\n38400\n")) << run.out();
        // "AT" and the CR LF probe at each of the five rates below, two probes at 38400.
        std::vector<std::string> probes;
        for (int i = 0; i < 5; ++i)
            probes.insert(probes.end(), {"AT", "\r\nAT\r\n"});
        probes.insert(probes.end(), {"AT", c.lastProbe});
        EXPECT_EQ(module.received(), joined(probes));

        ProgramRun json({"find-rate", module.devicePath(), "--timeout", "300", "--json"});
        EXPECT_EQ(json.exitStatus(), 0);
        EXPECT_NE(json.out().find(",\"moduleRate\":38400,\"commandSet\":\"" + c.name + "\""),
                  std::string::npos)
            << json.out();
    }
}

TEST(FindRateCommandSet, GivenCrLfItTriesOnlyTheCrLfProbe) {
    VirtualModule module(VirtualModule::Options::recordOnly());
    const auto started = std::chrono::steady_clock::now();
    ProgramRun run(
        {"find-rate", module.devicePath(), "--command-set", "crlf", "--timeout", "200", "--json"});
    EXPECT_EQ(run.exitStatus(), 1);
    std::cout << "silent find-rate, CR LF probe only, --timeout 200: "
              << std::chrono::duration_cast<std::chrono::milliseconds>(
                     std::chrono::steady_clock::now() - started)
                     .count()
              << " ms\n";
    EXPECT_EQ(module.received(), joined(std::vector<std::string>(8, "\r\nAT\r\n")));
    EXPECT_EQ(run.errors(), "quenlo-btctl: no module answered any line to \"AT\" ended by CR LF "
                            "at any rate from 1200 to 115200\n");

    VirtualModule crLf(moduleOf(CommandSet::CrLf, 19200));
    ProgramRun found({"find-rate", crLf.devicePath(), "--command-set", "crlf", "--timeout", "300"});
    EXPECT_EQ(found.exitStatus(), 0) << found.errors();
    EXPECT_TRUE(found.out().ends_with("command set: crlf\n19200\n")) << found.out();
}

// Each silent rate waits the time-out for "AT" and only the quiet line's short wait
// for the CR LF probe: eight rates well under sixteen time-outs (about 10 s here).
TEST(FindRateCommandSet, ASilentModuleCostsAboutOneTimeOutARate) {
    VirtualModule module(VirtualModule::Options::recordOnly());
    const auto started = std::chrono::steady_clock::now();
    ProgramRun run({"find-rate", module.devicePath(), "--timeout", "1000"});
    EXPECT_EQ(run.exitStatus(60s), 1);
    const auto took = std::chrono::steady_clock::now() - started;
    std::cout << "silent find-rate, --timeout 1000: "
              << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms\n";
    EXPECT_LT(took, 14s); // two full time-outs a rate would be 16 s
}

} // namespace
