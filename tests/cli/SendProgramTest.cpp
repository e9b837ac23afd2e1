// SPDX-License-Identifier: GPL-3.0-or-later
// quenlo-btctl send: exactly the text and its line end, nothing before it.
#include "ProgramRun.h"
#include "ProgramSteps.h"

#include <gtest/gtest.h>

using CommandSet = VirtualModule::CommandSet;

namespace {

// Each line end goes to two modules: the program's own set answers "AT+NAMEq" with any line end,
// the CR LF module only when CR LF ends it, so only crlf exits 0 there. received() holds exactly
// the text and its line end: no probe went first.
TEST(SendProgram, SendsTheTextAndEachLineEndByteForByteWithNoProbe) {
    const struct {
        const char* lineEnd;
        std::string bytes; // on the line
        std::string shown; // as the program prints them
        int crLfStatus;    // the CR LF module answers only a line
    } cases[] = {
        {"none", "AT+NAMEq", "AT+NAMEq", 1},
        {"cr", "AT+NAMEq\r", "AT+NAMEq\\x0D", 1},
        {"lf", "AT+NAMEq\n", "AT+NAMEq\\x0A", 1},
        {"crlf", "AT+NAMEq\r\n", "AT+NAMEq\\x0D\\x0A", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lineEnd);
        VirtualModule module; // this program's own set, which has no line end
        ProgramRun run({"send", module.devicePath(), "AT+NAMEq", "--line-end", c.lineEnd});
        EXPECT_EQ(run.exitStatus(), 0) << run.errors();
        EXPECT_EQ(run.out(), step(c.shown, "\"OKsetname\""));
        EXPECT_EQ(run.errors(), "");
        EXPECT_EQ(module.received(), c.bytes);

        VirtualModule crLf(moduleOf(CommandSet::CrLf));
        ProgramRun crLfRun(
            {"send", crLf.devicePath(), "AT+NAMEq", "--line-end", c.lineEnd, "--timeout", "300"});
        EXPECT_EQ(crLfRun.exitStatus(), c.crLfStatus) << crLfRun.errors();
        EXPECT_EQ(crLf.received(), c.bytes);
        if (c.crLfStatus == 0) {
            // Any reply is an answer: this one is the set's error line for a name without "=".
            EXPECT_EQ(crLfRun.out(), step(c.shown, "\"ERROR:(0)\\x0D\\x0A\""));
        } else {
            EXPECT_EQ(crLfRun.out(), step(c.shown, "no reply"));
            // Neither a line end nor a set was given, so the message names both the rate and CR LF
            // as causes.
            EXPECT_EQ(crLfRun.errors(),
                      "quenlo-btctl: no reply within 300 ms: the module may run at another rate "
                      "than the line's (find-rate finds it), or take only commands ended by CR LF "
                      "(--line-end crlf)\n");
        }
    }
}

TEST(SendProgram, TheCrLfSetEndsTheTextWithCrLfUnlessToldOtherwise) {
    VirtualModule module(moduleOf(CommandSet::CrLf));
    ProgramRun run({"send", module.devicePath(), "AT+VERSION?", "--command-set", "crlf", "--json"});
    EXPECT_EQ(run.exitStatus(), 0) << run.errors();
    EXPECT_EQ(run.errors(), "");
    EXPECT_NE(run.out().find("\"steps\":[{\"baud\":9600,\"sent\":\"AT+VERSION?\\u000D\\u000A\","
                             "\"reply\":\"+VERSION:quenlo-vmodule-crlf\\u000D\\u000AOK\\u000D"
                             "\\u000A\"}],\"exitStatus\":0}\n"),
              std::string::npos)
        << run.out();
    EXPECT_EQ(module.received(), "AT+VERSION?\r\n");

    // "--line-end none" wins over the set's default: the bare "AT" is added to received() with no
    // line end, the module stays silent, status 1.
    ProgramRun bare(
        {"send", module.devicePath(), "AT", "--command-set", "crlf", "--line-end", "none"});
    EXPECT_EQ(bare.exitStatus(), 1);
    EXPECT_EQ(module.received(), "AT+VERSION?\r\nAT");
}

// The causes narrow with what was given: CR LF already sent, or the OK+ set whose commands have no
// line end, leave only another rate.
TEST(SendProgram, SilenceNamesTheLikelyCauses) {
    const struct {
        std::vector<std::string> options;
        std::string causes;
    } cases[] = {
        {{},
         ": the module may run at another rate than the line's (find-rate finds it), or take "
         "only commands ended by CR LF (--line-end crlf)"},
        {{"--line-end", "crlf"},
         ": the module may run at another rate than the line's (find-rate finds it)"},
        {{"--command-set", "okplus"},
         ": the module may run at another rate than the line's (find-rate finds it)"},
    };
    for (const auto& c : cases) {
        VirtualModule module(VirtualModule::Options::recordOnly());
        std::vector<std::string> arguments{"send", module.devicePath(), "AT+ROLE?", "--timeout",
                                           "200"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        ProgramRun run(arguments);
        EXPECT_EQ(run.exitStatus(), 1);
        EXPECT_EQ(run.errors(), "quenlo-btctl: no reply within 200 ms" + c.causes + "\n");
        // One command only: send never adds a probe, even when the reply is silence.
        EXPECT_EQ(module.commands().size(), 1u);
    }
}

TEST(SendProgram, CarriesEachLatin1CharacterAsItsOneByte) {
    VirtualModule module;
    // "ä" (C3 A4) and "ÿ" (C3 BF) become the single bytes E4 and FF on the line; the printed step
    // shows them escaped.
    ProgramRun run({"send", module.devicePath(), "N\xC3\xA4me\xC3\xBF", "--timeout", "300"});
    EXPECT_EQ(run.exitStatus(), 1); // a text the module doesn't know: no reply
    EXPECT_EQ(run.out(), step("N\\xE4me\\xFF", "no reply"));
    EXPECT_EQ(module.received(), "N\xE4me\xFF");
}

} // namespace
