// SPDX-License-Identifier: GPL-3.0-or-later
// quenlo-btctl finds which of the three command sets a module takes, sending nothing
// a module of another set could take as a change, and tells a set other than the
// one given.
#include "ProgramRun.h"
#include "ProgramSteps.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using CommandSet = VirtualModule::CommandSet;

namespace {

struct FoundCase {
    CommandSet set;
    std::string name;
    std::vector<std::string> sent;
    std::string out;
};

TEST(CommandSetProbe, ProbeNamesEachSetAndExitsZero) {
    const FoundCase cases[] = {
        // "AT+VERS?" and "AT+VERR?" are queries this program's own set doesn't know: they
        // do nothing.
        {CommandSet::Plain,
         "plain",
         {"AT", "AT+VERS?", "AT+VERR?"},
         step("AT", "\"OK\"") + step("AT+VERS?", "no reply") + step("AT+VERR?", "no reply")},
        {CommandSet::OkPlus,
         "okplus",
         {"AT", "AT+VERS?"},
         step("AT", "\"OK\"") + step("AT+VERS?", "\"quenlo-vmodule-okplus\"")},
        // The module took the "AT" it held and the lone CR LF as one line: "AT" CR LF.
        {CommandSet::CrLf,
         "crlf",
         {"AT", "\r\nAT\r\n"},
         step("AT", "no reply") + step(kLineEndProbe, "\"OK\\x0D\\x0AOK\\x0D\\x0A\"")},
    };
    for (const FoundCase& c : cases) {
        SCOPED_TRACE(c.name);
        VirtualModule module(moduleOf(c.set));
        ProgramRun plain({"probe", module.devicePath(), "--timeout", "500"});
        EXPECT_EQ(plain.exitStatus(), 0) << plain.errors();
        EXPECT_EQ(plain.out(), c.out + "command set: " + c.name + "\n");
        EXPECT_EQ(plain.errors(), "");
        EXPECT_EQ(module.received(), joined(c.sent));

        ProgramRun json({"probe", module.devicePath(), "--timeout", "500", "--json"});
        EXPECT_EQ(json.exitStatus(), 0);
        EXPECT_TRUE(json.out().ends_with("],\"commandSet\":\"" + c.name + "\",\"exitStatus\":0}\n"))
            << json.out();
    }
}

TEST(CommandSetProbe, AModuleOfAnotherSetThanTheGivenOneIsStatusFive) {
    const struct {
        CommandSet module;
        std::string given;
        std::string found;
        std::vector<std::string> sent;
    } cases[] = {
        {CommandSet::CrLf, "plain", "crlf", {"AT", "\r\nAT\r\n"}},
        {CommandSet::CrLf, "okplus", "crlf", {"AT", "\r\nAT\r\n"}},
        // Given CR LF, its probe goes first, the others only after its silence.
        {CommandSet::Plain, "crlf", "plain", {"\r\nAT\r\n", "AT", "AT+VERS?", "AT+VERR?"}},
        {CommandSet::OkPlus, "crlf", "okplus", {"\r\nAT\r\n", "AT", "AT+VERS?"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given + " given, " + c.found + " found");
        VirtualModule module(moduleOf(c.module));
        ProgramRun run(
            {"probe", module.devicePath(), "--command-set", c.given, "--timeout", "300", "--json"});
        EXPECT_EQ(run.exitStatus(), 5) << run.errors();
        EXPECT_NE(run.out().find("\"commandSet\":\"" + c.found + "\""), std::string::npos)
            << run.out();
        EXPECT_NE(run.errors().find("given with --command-set; it was sent only the probes"),
                  std::string::npos)
            << run.errors();
        EXPECT_EQ(module.received(), joined(c.sent));
    }
}

TEST(CommandSetProbe, AGivenSetOfTheModuleSendsOnlyItsOwnProbe) {
    const struct {
        CommandSet module;
        std::string given;
        std::vector<std::string> sent;
    } cases[] = {
        {CommandSet::Plain, "plain", {"AT"}},
        {CommandSet::OkPlus, "okplus", {"AT"}},
        {CommandSet::CrLf, "crlf", {"\r\nAT\r\n"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        VirtualModule module(moduleOf(c.module));
        ProgramRun run({"probe", module.devicePath(), "--command-set=" + c.given});
        EXPECT_EQ(run.exitStatus(), 0) << run.errors();
        EXPECT_TRUE(run.out().ends_with("command set: " + c.given + "\n")) << run.out();
        EXPECT_EQ(module.commands(), c.sent);
    }
}

// The time a silent module costs is printed, not held to a figure: the bound only
// tells one time-out and short waits from two full time-outs. Without a given set "AT"
// goes out once more, last: a module may have been deaf after its last reply.
TEST(CommandSetProbe, ASilentModuleCostsOneTimeOutAndNamesEachProbeItHeardNothingTo) {
    const struct {
        std::string given;
        std::vector<std::string> sent;
        std::string error;
    } cases[] = {
        {"auto",
         {"AT", "\r\nAT\r\n", "AT", "AT\r\n"},
         "no reply within 2000 ms to \"AT\" (the probe of this program's own and the OK+ command "
         "set), nor within 250 ms more to \"AT\" ended by CR LF (the CR LF command set's), nor "
         "within 250 ms more to \"AT\" (the probe of this program's own and the OK+ command "
         "set), nor within 250 ms more to \"AT\" CR LF (the probe of OK+ modules that want CR "
         "LF)"},
        {"crlf",
         {"\r\nAT\r\n", "AT", "AT\r\n"},
         "no reply within 2000 ms to \"AT\" ended by CR LF (the CR LF command set's), nor within "
         "250 ms more to \"AT\" (the probe of this program's own and the OK+ command set), nor "
         "within 250 ms more to \"AT\" CR LF (the probe of OK+ modules that want CR LF)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        VirtualModule module(VirtualModule::Options::recordOnly());
        const auto started = std::chrono::steady_clock::now();
        ProgramRun run(
            {"probe", module.devicePath(), "--timeout", "2000", "--command-set", c.given});
        EXPECT_EQ(run.exitStatus(), 1);
        const auto took = std::chrono::steady_clock::now() - started;
        std::cout << "silent probe (" << c.given << ", --timeout 2000): "
                  << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms\n";
        EXPECT_GE(took, 2000ms);
        EXPECT_LT(took, 3500ms);
        EXPECT_EQ(run.errors(), "quenlo-btctl: " + c.error +
                                    ": at another rate than the line's the module hears no probe "
                                    "(find-rate tries each rate)\n");
        EXPECT_EQ(module.received(), joined(c.sent));
    }
}

} // namespace
