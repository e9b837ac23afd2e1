// SPDX-License-Identifier: GPL-3.0-or-later
// quenlo-btctl set on a module of each command set: that set's commands, its exact
// replies, the value read back where the set can report it, and what to do after a
// rate change.
#include "ProgramRun.h"
#include "ProgramSteps.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using CommandSet = VirtualModule::CommandSet;

namespace {

// sent is compared with the module's commands after the first probesOf(set).size() of them; pin is
// what module.pin() holds after; lastStep is the expected end of the printed steps.
struct SetCase {
    std::string label;
    VirtualModule::Options module;
    std::vector<std::string> arguments; // after the port
    std::vector<std::string> sent;      // after the probes
    std::string pin;                    // what the module holds after
    std::string lastStep;               // the last line of the steps
};

// An OK+ module whose read-back names the key ("OK+PASS:") instead of "OK+Get:".
VirtualModule::Options okPlusKeyForm() {
    VirtualModule::Options options = moduleOf(CommandSet::OkPlus);
    options.queryForm = VirtualModule::QueryForm::Key;
    return options;
}

// A CR LF module that refuses the PIN unquoted and reports it quoted, as "+PIN:\"4321\"".
VirtualModule::Options quotedPinFirmware() {
    VirtualModule::Options options = moduleOf(CommandSet::CrLf);
    options.quotedPin = true;
    return options;
}

// Per set: plain sends name and PIN with no read-back; crlf writes with "=" and CR LF and reads
// each back with "?"; the quoted-PIN firmware gets the PIN once more in quotes before the
// read-back; okplus uses AT+PASS with a 6-digit PIN and reads both back.
TEST(SetEachCommandSet, SetsTheNameAndPinInTheSetsOwnCommandsAndReadsThemBack) {
    const SetCase cases[] = {
        {"plain",
         moduleOf(CommandSet::Plain),
         {"--name", "Bench01", "--pin", "4321"},
         {"AT+NAMEBench01", "AT+PIN4321"},
         "4321",
         step("AT+PIN4321", "\"OKsetPIN\"")},
        {"crlf",
         moduleOf(CommandSet::CrLf),
         {"--name", "Bench01", "--pin", "4321"},
         {"AT+NAME=Bench01\r\n", "AT+NAME?\r\n", "AT+PSWD=4321\r\n", "AT+PSWD?\r\n"},
         "4321",
         step("AT+PSWD?\\x0D\\x0A", "\"+PSWD:4321\\x0D\\x0AOK\\x0D\\x0A\"")},
        // The newer firmware refuses the PIN unquoted and reports it quoted.
        {"crlf, quoted PIN",
         quotedPinFirmware(),
         {"--name", "Bench01", "--pin", "4321"},
         {"AT+NAME=Bench01\r\n", "AT+NAME?\r\n", "AT+PSWD=4321\r\n", "AT+PSWD=\"4321\"\r\n",
          "AT+PSWD?\r\n"},
         "4321",
         step("AT+PSWD?\\x0D\\x0A", "\"+PIN:\\\"4321\\\"\\x0D\\x0AOK\\x0D\\x0A\"")},
        {"okplus",
         moduleOf(CommandSet::OkPlus),
         {"--name", "Bench01", "--pin", "432100"},
         {"AT+NAMEBench01", "AT+NAME?", "AT+PASS432100", "AT+PASS?"},
         "432100",
         step("AT+PASS?", "\"OK+Get:432100\"")},
        {"okplus, key form",
         okPlusKeyForm(),
         {"--name", "Bench01", "--pin", "432100"},
         {"AT+NAMEBench01", "AT+NAME?", "AT+PASS432100", "AT+PASS?"},
         "432100",
         step("AT+PASS?", "\"OK+PASS:432100\"")},
    };
    for (const SetCase& c : cases) {
        SCOPED_TRACE(c.label);
        VirtualModule module(c.module);
        std::vector<std::string> arguments{"set", module.devicePath()};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        ProgramRun run(arguments);
        EXPECT_EQ(run.exitStatus(), 0) << run.out() << run.errors();
        EXPECT_EQ(run.errors(), "");
        // Only the last step is pinned, so the probe steps above it may differ between sets.
        EXPECT_TRUE(run.out().ends_with(c.lastStep)) << run.out();
        const std::vector<std::string> commands = module.commands();
        // The probe's length varies by set: three commands for plain, two for okplus and for crlf.
        const std::size_t probes = probesOf(c.module.commandSet).size();
        ASSERT_GE(commands.size(), probes);
        EXPECT_EQ(std::vector<std::string>(commands.begin() + static_cast<std::ptrdiff_t>(probes),
                                           commands.end()),
                  c.sent);
        // The module's own state confirms the commands took effect, not just that the replies
        // looked right.
        EXPECT_EQ(module.name(), "Bench01");
        EXPECT_EQ(module.pin(), c.pin);
    }
}

// One rate, three outcomes: plain switches at once, crlf stores the data-mode rate with AT+UART
// and keeps 9600 for commands, okplus takes AT+BAUD3 at its next power-up. storedBaudRate is 57600
// in all three, while moduleBaudRate shows the rate it runs at now.
TEST(SetEachCommandSet, SetsTheRateReadsItBackAndSaysWhatToDoNext) {
    const struct {
        CommandSet set;
        std::string label;
        std::vector<std::string> sent; // after the probes
        int runsAt;                    // the module's rate right after
        std::string note;
    } cases[] = {
        {CommandSet::Plain,
         "plain",
         {"AT+BAUD7"},
         57600,
         "the module talks at 57600 baud from now on: give --baud 57600 to talk to it\n"},
        {CommandSet::CrLf,
         "crlf",
         {"AT+UART=57600,0,0\r\n", "AT+UART?\r\n"},
         9600,
         "the module's data mode runs at 57600 baud; its command mode keeps its rate, so give "
         "--baud 9600 for its commands as before\n"},
        // Its own table: 3 is 57600 there.
        {CommandSet::OkPlus,
         "okplus",
         {"AT+BAUD3", "AT+BAUD?"},
         9600,
         "the module takes 57600 baud at its next power-up: power it off and on, then give "
         "--baud 57600 to talk to it\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        VirtualModule module(moduleOf(c.set));
        ProgramRun run({"set", module.devicePath(), "--module-rate", "57600", "--json"});
        EXPECT_EQ(run.exitStatus(), 0) << run.out() << run.errors();
        const std::vector<std::string> commands = module.commands();
        const std::size_t probes = probesOf(c.set).size();
        ASSERT_GE(commands.size(), probes);
        EXPECT_EQ(std::vector<std::string>(commands.begin() + static_cast<std::ptrdiff_t>(probes),
                                           commands.end()),
                  c.sent);
        EXPECT_EQ(module.moduleBaudRate(), c.runsAt);
        EXPECT_EQ(module.storedBaudRate(), 57600);
        // In the JSON each note stands without its line end, so the last character, "\n", is cut
        // off.
        const std::string note = c.note.substr(0, c.note.size() - 1);
        EXPECT_NE(run.out().find("\"notes\":[\"" + note + "\"]"), std::string::npos) << run.out();
    }
}

TEST(SetEachCommandSet, AnOkPlusModuleRunsAtTheNewRateAfterItsPowerCycle) {
    VirtualModule module(moduleOf(CommandSet::OkPlus));
    ProgramRun set({"set", module.devicePath(), "--module-rate", "38400"});
    EXPECT_EQ(set.exitStatus(), 0) << set.errors();
    // powerCycle gives the rate the module comes up at, 38400, and a probe at that rate finds the
    // OK+ set.
    EXPECT_EQ(module.powerCycle(), 38400);
    ProgramRun probe({"probe", module.devicePath(), "--baud", "38400"});
    EXPECT_EQ(probe.exitStatus(), 0) << probe.errors();
    EXPECT_TRUE(probe.out().ends_with("command set: okplus\n")) << probe.out();
}

// A reply that says the module did something else than asked is no success.
TEST(SetEachCommandSet, AModuleThatKeepsItsRateWhileAnsweringIsAnUnexpectedReply) {
    // keepsRate makes the module answer the rate command yet stay at 9600; "OK9600" against the
    // 57600 asked for gives status 1, and the module is left at 9600.
    VirtualModule::Options options = moduleOf(CommandSet::Plain);
    options.keepsRate = true;
    VirtualModule module(options);
    ProgramRun run({"set", module.devicePath(), "--module-rate", "57600"});
    EXPECT_EQ(run.exitStatus(), 1);
    EXPECT_TRUE(run.out().ends_with(step("AT+BAUD7", "\"OK9600\""))) << run.out();
    EXPECT_EQ(run.errors(), "quenlo-btctl: unexpected reply \"OK9600\": the module names 9600 "
                            "baud, not the 57600 asked for (it kept its rate)\n");
    EXPECT_EQ(module.moduleBaudRate(), 9600);
}

// Given the wrong set, the rate command reached a module of another set; its reply
// shows which, and what it did is undone at once.
TEST(SetEachCommandSet, ARateCommandTakenByAnotherSetIsMendedAtOnceAndSaid) {
    {
        // With the set given, the probe is only "AT"; the plain "AT+BAUD7" reaches the OK+ module,
        // whose reply "OK+Set:7" names its set. It is mended with "AT+BAUD0", and the run exits 5.
        SCOPED_TRACE("plain given, an OK+ module");
        VirtualModule module(moduleOf(CommandSet::OkPlus));
        ProgramRun run(
            {"set", module.devicePath(), "--command-set", "plain", "--module-rate", "57600"});
        EXPECT_EQ(run.exitStatus(), 5) << run.out() << run.errors();
        // Its own table's 7 is 1200 baud; 0 keeps it at the 9600 it runs at.
        EXPECT_EQ(module.commands(), (std::vector<std::string>{"AT", "AT+BAUD7", "AT+BAUD0"}));
        EXPECT_NE(run.out().find("mended: AT+BAUD0 keeps the module at 9600 baud, the rate it "
                                 "runs at now, after its next power-up (it had stored 1200 "
                                 "baud)\n"),
                  std::string::npos)
            << run.out();
        EXPECT_NE(run.errors().find("quenlo-btctl: the module answered \"OK+Set:7\" as a module "
                                    "of the OK+ command set does"),
                  std::string::npos)
            << run.errors();
        // Both the stored rate and the rate after a power cycle are back at 9600, so the mend
        // held.
        EXPECT_EQ(module.storedBaudRate(), 9600);
        EXPECT_EQ(module.powerCycle(), 9600);
    }
    {
        // The plain module takes "AT+BAUD3" as 4800 at once, so the program talks to it at 4800 to
        // send "AT+BAUD4" (9600); a later probe at the default rate finds it.
        SCOPED_TRACE("okplus given, a plain module");
        VirtualModule module(moduleOf(CommandSet::Plain));
        ProgramRun run(
            {"set", module.devicePath(), "--command-set", "okplus", "--module-rate", "57600"});
        EXPECT_EQ(run.exitStatus(), 5) << run.out() << run.errors();
        // Its 3 is 4800, at once: talked to there and set back to 9600.
        EXPECT_EQ(module.commands(), (std::vector<std::string>{"AT", "AT+BAUD3", "AT+BAUD4"}));
        EXPECT_NE(run.out().find(step("AT+BAUD4", "\"OK9600\" (at 4800 baud)")), std::string::npos)
            << run.out();
        EXPECT_EQ(module.moduleBaudRate(), 9600);
        ProgramRun probe({"probe", module.devicePath()});
        EXPECT_EQ(probe.exitStatus(), 0) << probe.errors();
    }
}

// Each limit is tried twice: with the set given, refused before any byte (status 4, nothing
// received); with the set left to the probe, refused after the probes alone, and the message says
// so.
TEST(SetEachCommandSet, EachSetsLimitsAreCheckedBeforeAnyCommandGoesOut) {
    const struct {
        CommandSet set;
        std::string given;
        std::vector<std::string> arguments; // after the port
        std::string refusal;
    } cases[] = {
        {CommandSet::OkPlus,
         "okplus",
         {"--pin", "4321"},
         "the OK+ command set takes a PIN of exactly 6 digits, not 4"},
        {CommandSet::OkPlus,
         "okplus",
         {"--name", "Bench01", "--module-rate", "1200"},
         "1200 baud is refused for the OK+ command set: its makers say that at 1200 a module of "
         "this set takes no more commands until it is reset by hand"},
        {CommandSet::Plain,
         "plain",
         {"--module-rate", "230400"},
         "the module's rate in this program's own command set is one of 1200, 2400, 4800, 9600, "
         "19200, 38400, 57600 or 115200, not 230400"},
        {CommandSet::CrLf,
         "crlf",
         {"--name", "Two\r\nAT+ROLE=1"},
         "a name for the CR LF command set can't hold CR or LF: either would end the command "
         "there"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.refusal);
        VirtualModule module(moduleOf(c.set));
        std::vector<std::string> arguments{"set", module.devicePath(), "--command-set", c.given};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        ProgramRun forced(arguments);
        EXPECT_EQ(forced.exitStatus(), 4);
        EXPECT_EQ(forced.errors(), "quenlo-btctl: " + c.refusal + "\n");
        EXPECT_EQ(module.received(), ""); // not even a probe

        // Found by the probe instead: nothing but the probes.
        arguments.erase(arguments.begin() + 2, arguments.begin() + 4);
        ProgramRun found(arguments);
        EXPECT_EQ(found.exitStatus(), 4);
        EXPECT_EQ(found.errors(),
                  "quenlo-btctl: " + c.refusal + "; the module was sent only the probes\n");
        // received() is never cleared between the two runs; the forced run added nothing, so it
        // holds the probes alone.
        EXPECT_EQ(module.received(), joined(probesOf(c.set)));
    }
}

} // namespace
