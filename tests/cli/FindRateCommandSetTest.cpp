// SPDX-License-Identifier: GPL-3.0-or-later
// quenlo-btctl find-rate with each command set: the set found with the rate, and a
// silent rate costing one time-out.
#include "ProgramRun.h"
#include "ProgramSteps.h"

#include <gtest/gtest.h>

#include <tuple>

using namespace std::chrono_literals;
using CommandSet = VirtualModule::CommandSet;

namespace {

TEST(FindRateCommandSet, FindsTheRateAndTheSetOfAModuleOfEachSet) {
    const struct {
        CommandSet set;
        std::string name;
        std::vector<std::string> lastProbes; // at the module's rate, after "AT"
    } cases[] = {
        {CommandSet::Plain, "plain", {"AT+VERS?", "AT+VERR?"}},
        {CommandSet::OkPlus, "okplus", {"AT+VERS?"}},
        {CommandSet::CrLf, "crlf", {"\r\nAT\r\n"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VirtualModule module(moduleOf(c.set, 38400));
        ProgramRun run({"find-rate", module.devicePath(), "--timeout", "300"});
        EXPECT_EQ(run.exitStatus(), 0) << run.errors();
        EXPECT_TRUE(run.out().ends_with("command set: " + c.name + "\n38400\n")) << run.out();
        // "AT", the CR LF probe and "AT" CR LF at each of the five rates below, "AT" once
        // more at the first (the module may have been deaf after its last reply); at 38400
        // "AT" and what tells the set.
        std::vector<std::string> probes{"AT", "\r\nAT\r\n", "AT", "AT\r\n"};
        for (int i = 1; i < 5; ++i)
            probes.insert(probes.end(), {"AT", "\r\nAT\r\n", "AT\r\n"});
        probes.push_back("AT");
        probes.insert(probes.end(), c.lastProbes.begin(), c.lastProbes.end());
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
    // The CR LF set's whole table, 1200 to 1382400.
    EXPECT_EQ(module.received(), joined(std::vector<std::string>(12, "\r\nAT\r\n")));
    EXPECT_EQ(run.errors(), "quenlo-btctl: no module answered any line to \"AT\" ended by CR LF "
                            "at any rate from 1200 to 1382400\n");

    VirtualModule crLf(moduleOf(CommandSet::CrLf, 19200));
    ProgramRun found({"find-rate", crLf.devicePath(), "--command-set", "crlf", "--timeout", "300"});
    EXPECT_EQ(found.exitStatus(), 0) << found.errors();
    EXPECT_TRUE(found.out().ends_with("command set: crlf\n19200\n")) << found.out();
}

// Each set's whole table: rates above 115200 are custom rates set on the open port.
TEST(FindRateCommandSet, FindsRatesOnlyTheirOwnSetsTableHolds) {
    for (const auto& [set, name, rate] : {std::tuple{CommandSet::OkPlus, "okplus", 230400},
                                          std::tuple{CommandSet::CrLf, "crlf", 921600}}) {
        SCOPED_TRACE(name);
        VirtualModule module(moduleOf(set, rate));
        ProgramRun run(
            {"find-rate", module.devicePath(), "--command-set", name, "--timeout", "200"});
        EXPECT_EQ(run.exitStatus(60s), 0) << run.errors();
        EXPECT_TRUE(run.out().ends_with(std::string("command set: ") + name + "\n" +
                                        std::to_string(rate) + "\n"))
            << run.out();
    }
}

// Each silent rate waits the time-out for "AT" and only the quiet line's short waits
// for the other sets' probes: the twelve rates of every set's table under 24 time-outs
// (about 18.5 s here).
TEST(FindRateCommandSet, ASilentModuleCostsAboutOneTimeOutARate) {
    VirtualModule module(VirtualModule::Options::recordOnly());
    const auto started = std::chrono::steady_clock::now();
    ProgramRun run({"find-rate", module.devicePath(), "--timeout", "1000"});
    EXPECT_EQ(run.exitStatus(60s), 1);
    const auto took = std::chrono::steady_clock::now() - started;
    std::cout << "silent find-rate, --timeout 1000: "
              << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms\n";
    EXPECT_LT(took, 23s); // two full time-outs a rate would be 24 s and more
}

} // namespace
