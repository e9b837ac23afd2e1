// SPDX-License-Identifier: GPL-3.0-or-later
// quenlo-btctl as a person or a script runs it, against the virtual module.
#include "ExclusiveMode.h"
#include "ProgramRun.h"
#include "ProgramSteps.h"
#include "ProjectInfo.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <thread>

#include <unistd.h>

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// Exit statuses pinned here: 0 for --version and for --help, 2 for a command line that can't run;
// the usage error writes nothing to standard output, only the message and the pointer to --help on
// standard error.
TEST(BtctlProgram, HelpVersionAndABadCommandLine) {
    ProgramRun version({"--version"});
    EXPECT_EQ(version.exitStatus(), 0);
    EXPECT_EQ(version.out(), std::string("quenlo-btctl ") + projectVersion + "\n");

    ProgramRun help({"--help"});
    EXPECT_EQ(help.exitStatus(), 0);
    EXPECT_TRUE(help.out().starts_with("Usage: quenlo-btctl")) << help.out();

    // The refusal comes from the arguments alone: "set" with a port but none of --name, --pin or
    // --module-rate, so no module is needed for this case.
    ProgramRun bad({"set", "/dev/null"});
    EXPECT_EQ(bad.exitStatus(), 2);
    EXPECT_EQ(bad.out(), "");
    EXPECT_EQ(bad.errors(), "quenlo-btctl: set wants at least one of --name, --pin and "
                            "--module-rate\nTry 'quenlo-btctl --help'.\n");
}

// One module is probed twice, as text and then as JSON. The JSON form gives the line's rate, each
// step's rate, and null where the text form prints "no reply", then the set and the exit status.
TEST(BtctlProgram, ProbePrintsTheReplyAsTextAndAsJson) {
    VirtualModule module;
    ProgramRun plain({"probe", module.devicePath()});
    EXPECT_EQ(plain.exitStatus(), 0) << plain.errors();
    EXPECT_EQ(plain.out(), plainProbeSteps());
    EXPECT_EQ(plain.errors(), "");

    ProgramRun json({"probe", module.devicePath(), "--json"});
    EXPECT_EQ(json.exitStatus(), 0);
    EXPECT_EQ(json.out(), "{\"port\":\"" + module.devicePath() +
                              "\",\"baud\":9600,\"steps\":[{\"baud\":9600,\"sent\":\"AT\","
                              "\"reply\":\"OK\"},{\"baud\":9600,\"sent\":\"AT+VERS?\",\"reply\":"
                              "null},{\"baud\":9600,\"sent\":\"AT+VERR?\",\"reply\":null}],"
                              "\"commandSet\":\"plain\",\"exitStatus\":0}\n");
    // Both runs' commands add up on the same module: the plain probe's three commands, twice, in
    // order.
    EXPECT_EQ(module.commands(), (std::vector<std::string>{"AT", "AT+VERS?", "AT+VERR?", "AT",
                                                           "AT+VERS?", "AT+VERR?"}));
}

// A port that can't be opened gives exit status 3, with the system's error number (2, no such
// file, on Linux) in the message and, in the JSON, as errorCode.
TEST(BtctlProgram, AMissingPortIsAPortErrorWithTheSystemsNumber) {
    ProgramRun run({"probe", "/dev/quenlo-no-such-port", "--json"});
    EXPECT_EQ(run.exitStatus(), 3);
    EXPECT_EQ(run.errors(), "quenlo-btctl: Unable to open com port (Error: 2)\n");
    // Only the tail of the JSON is pinned, with find, so fields printed before the error stay
    // free.
    EXPECT_NE(run.out().find("\"error\":\"Unable to open com port (Error: 2)\",\"errorCode\":2,"
                             "\"exitStatus\":3}"),
              std::string::npos)
        << run.out();
}

// An adapter's chip keeps what the module sent while no program had the port and
// hands it over at open; none of it was sent in answer to the probe.
TEST(BtctlProgram, BytesWaitingFromBeforeTheProbeAreNotItsReply) {
    // held: bytes the module has waiting before the program opens the port; answers: whether the
    // module replies at all; received: every byte the module got, run together.
    struct Case {
        const char* held;
        bool answers;
        int exitStatus;
        std::string out;
        std::string received;
    };
    // Worked case one: a silent module holding "OK+LOST\r\n" sees "AT", the CR LF probe, "AT" and
    // "AT" CR LF, which is "AT\r\nAT\r\nATAT\r\n" in all, and status 1, so the held bytes were
    // answer to nothing. Case two: an answering module holding "+READY\r\n" is probed as on a
    // quiet line and found plain.
    const Case cases[] = {
        // Held bytes ended by CR LF, were they taken for a reply, would also pass for
        // an answer to the other command set's probe.
        {"OK+LOST\r\n", false, 1,
         step("AT", "no reply") + step(kLineEndProbe, "no reply") + step("AT", "no reply") +
             step("AT\\x0D\\x0A", "no reply"),
         "AT\r\nAT\r\nATAT\r\n"},
        {"+READY\r\n", true, 0, plainProbeSteps(), "ATAT+VERS?AT+VERR?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.held);
        VirtualModule::Options options;
        options.answerCommands = c.answers;
        options.heldForHost = c.held;
        VirtualModule module(options);
        // 500 ms per reply keeps the silent case short, as the CR LF message elsewhere names the
        // timeout in ms.
        ProgramRun run({"probe", module.devicePath(), "--timeout", "500"});
        EXPECT_EQ(run.exitStatus(), c.exitStatus) << run.errors();
        EXPECT_EQ(run.out(), c.out);
        EXPECT_EQ(module.received(), c.received);
    }
}

// recordOnly lets the test play the module: the test waits until "AT" arrives before sending, so
// "ERROR\r\n" comes while the program is waiting on its first probe. The reply is shown with CR LF
// escaped, status is 1, and "AT" alone was received.
TEST(BtctlProgram, AReplyThatIsNotOkIsAnUnexpectedReplyAndNoOtherProbeFollows) {
    VirtualModule module(VirtualModule::Options::recordOnly());
    ProgramRun run({"probe", module.devicePath()});
    // ASSERT, because without the "AT" there is nothing to answer and the checks below would only
    // wait out the run.
    ASSERT_TRUE(module.waitForReceived("AT", 10s));
    module.send("ERROR\r\n");
    EXPECT_EQ(run.exitStatus(), 1);
    EXPECT_EQ(run.out(), step("AT", "\"ERROR\\x0D\\x0A\""));
    EXPECT_EQ(run.errors(), "quenlo-btctl: unexpected reply \"ERROR\\x0D\\x0A\"\n");
    EXPECT_EQ(module.received(), "AT");
}

// The first run sends "AT+VERSION?" with no line end, gets no reply within 300 ms and exits 1,
// leaving the CR LF module holding those bytes.
TEST(BtctlProgram, ProbeTellsTheCrLfSetWhateverTheModuleHeldBefore) {
    VirtualModule module(moduleOf(VirtualModule::CommandSet::CrLf));
    // An earlier send without its line end: the module holds it as a line's start.
    ProgramRun held({"send", module.devicePath(), "AT+VERSION?", "--timeout", "300"});
    EXPECT_EQ(held.exitStatus(), 1);
    // The probe's first "AT" joins the held line, so its CR LF probe is answered by two lines, the
    // error for that joined line and "OK" for "AT"; a line ended by CR LF still names the set
    // crlf.
    ProgramRun run({"probe", module.devicePath(), "--timeout", "300"});
    EXPECT_EQ(run.exitStatus(), 0) << run.errors();
    // "AT+VERSION?" "AT" CR LF is one line, an error; "AT" CR LF another.
    EXPECT_TRUE(run.out().ends_with(step(kLineEndProbe, "\"ERROR:(0)\\x0D\\x0AOK\\x0D\\x0A\"") +
                                    "command set: crlf\n"))
        << run.out();
    EXPECT_EQ(run.errors(), "");
}

// The walk-through of the README: set everything, then find the module again.
TEST(BtctlProgram, SetSendsEachCommandInOrderAndFindRateFindsTheModulesNewRate) {
    // Options are given as rate, PIN, name, yet the commands go out as name, PIN, rate after the
    // probe. "AT+BAUD7" is answered "OK57600", and the module runs at 57600 at once.
    VirtualModule module;
    ProgramRun set({"set", module.devicePath(), "--module-rate", "57600", "--pin", "4321", "--name",
                    "Bench01"});
    EXPECT_EQ(set.exitStatus(), 0) << set.errors();
    EXPECT_EQ(set.out(), plainProbeSteps() + step("AT+NAMEBench01", "\"OKsetname\"") +
                             step("AT+PIN4321", "\"OKsetPIN\"") + step("AT+BAUD7", "\"OK57600\"") +
                             "the module talks at 57600 baud from now on: give --baud 57600 to "
                             "talk to it\n");
    EXPECT_EQ(module.commands(),
              (std::vector<std::string>{"AT", "AT+VERS?", "AT+VERR?", "AT+NAMEBench01",
                                        "AT+PIN4321", "AT+BAUD7"}));
    EXPECT_EQ(module.moduleBaudRate(), 57600);

    // Cleared so that only find-rate's bytes are compared below.
    module.clearReceived();
    ProgramRun find({"find-rate", module.devicePath(), "--timeout", "300"});
    EXPECT_EQ(find.exitStatus(), 0) << find.errors();
    // Both probes at each rate below 57600 ("AT" once more at the first); at 57600 "AT"
    // is answered, and the version queries tell the set.
    std::vector<std::string> probes{"AT", "\r\nAT\r\n", "AT", "AT\r\n"};
    for (int i = 1; i < 6; ++i)
        probes.insert(probes.end(), {"AT", "\r\nAT\r\n", "AT\r\n"});
    probes.insert(probes.end(), {"AT", "AT+VERS?", "AT+VERR?"});
    EXPECT_EQ(module.received(), joined(probes));
    EXPECT_TRUE(find.out().ends_with("\ncommand set: plain\n57600\n")) << find.out();
    // Each find-rate step names its rate; at 9600 the module, now at 57600, is silent, and at
    // 57600 it answers "OK".
    EXPECT_NE(find.out().find(step("AT", "no reply (at 9600 baud)")), std::string::npos)
        << find.out();
    EXPECT_NE(find.out().find(step("AT", "\"OK\" (at 57600 baud)")), std::string::npos)
        << find.out();
}

// A silent module and 100 ms per reply keep the sweep short; exit 1 with moduleRate null in the
// JSON.
TEST(BtctlProgram, FindRateReportsNoneForASilentModule) {
    VirtualModule module(VirtualModule::Options::recordOnly());
    ProgramRun run({"find-rate", module.devicePath(), "--timeout", "100", "--json"});
    EXPECT_EQ(run.exitStatus(), 1);
    EXPECT_NE(run.out().find("\"moduleRate\":null"), std::string::npos) << run.out();
    EXPECT_EQ(run.errors(), "quenlo-btctl: no module answered \"OK\" to \"AT\", nor any line to "
                            "\"AT\" ended by CR LF, at any rate from 1200 to 1382400\n");
    // Every set's table, "AT" once more at the first rate.
    std::vector<std::string> probes{"AT", "\r\nAT\r\n", "AT", "AT\r\n"};
    for (int i = 1; i < 12; ++i)
        probes.insert(probes.end(), {"AT", "\r\nAT\r\n", "AT\r\n"});
    EXPECT_EQ(module.received(), joined(probes));
}

// Every refusal is status 4 with empty standard output. 2147483648 is one past the largest 32-bit
// int, and is refused even beside a good name; U+0100 is the first character past Latin-1; a lone
// 0xFC is not UTF-8.
TEST(BtctlProgram, RefusedPinsNamesAndTextsSendNothingAtAll) {
    const struct {
        std::string command;
        std::vector<std::string> operands; // after the port
        std::string refusal;
    } cases[] = {
        {"set", {"--pin", "BTPIN"}, "Only numbers can be a pin.."},
        {"set", {"--name", "Good", "--pin", "2147483648"}, "Only numbers can be a pin.."},
        {"set", {"--name", "\xC4\x80"}, "Only Latin-1 characters can be in a name.."}, // U+0100
        {"set", {"--name", "\xFC"}, "the name is not valid UTF-8 text"},               // not UTF-8
        {"send",
         {"AT+NAME=\xC4\x80", "--line-end", "crlf"},
         "Only Latin-1 characters can be sent.."},
        {"send", {"AT\xF0\x9F\x98\x80"}, "Only Latin-1 characters can be sent.."}, // U+1F600
        {"send", {"AT+NAME=\xFC"}, "the text is not valid UTF-8 text"},
    };
    VirtualModule module;
    for (const auto& each : cases) {
        std::vector<std::string> arguments{each.command, module.devicePath()};
        arguments.insert(arguments.end(), each.operands.begin(), each.operands.end());
        ProgramRun run(arguments);
        EXPECT_EQ(run.exitStatus(), 4) << each.refusal;
        EXPECT_EQ(run.errors(), "quenlo-btctl: " + each.refusal + "\n");
        EXPECT_EQ(run.out(), "");
    }
    // A short wait lets any bytes the runs wrote reach the module's reader before received() is
    // read.
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(module.received(), "");
    // The port is also not left open by any of the refused runs.
    EXPECT_FALSE(module.hostHasOpen());
}

// UTF-8 "ü" (C3 BC) goes to the module as the one byte FC, and the printed step shows that byte
// escaped as \xFC.
TEST(BtctlProgram, ANameTypedInUtf8ReachesTheModuleOneByteACharacter) {
    VirtualModule module;
    ProgramRun run({"set", module.devicePath(), "--name",
                    "M\xC3\xBC"
                    "ller"});
    EXPECT_EQ(run.exitStatus(), 0) << run.errors();
    EXPECT_EQ(module.commands(),
              (std::vector<std::string>{"AT", "AT+VERS?", "AT+VERR?", "AT+NAMEM\xFCller"}));
    EXPECT_NE(run.out().find(step("AT+NAMEM\\xFCller", "\"OKsetname\"")), std::string::npos)
        << run.out();
}

TEST(BtctlProgram, CtrlCDuringSetClosesThePortBeforeItExits) {
    VirtualModule module(VirtualModule::Options::recordOnly());
    // A 60 s reply timeout keeps the program waiting on the silent module, so the signal lands
    // mid-set after "AT" and before the name.
    ProgramRun run({"set", module.devicePath(), "--name", "Bench01", "--timeout", "60000"});
    ASSERT_TRUE(module.waitForReceived("AT", 10s));
    ASSERT_TRUE(module.hostHasOpen());
    run.signal(SIGINT);
    // 130 is 128 plus SIGINT's number 2, the shell's status for a process ended by Ctrl-C.
    EXPECT_EQ(run.exitStatus(), 130);
    EXPECT_EQ(run.errors(), "quenlo-btctl: interrupted\n");
    // Waits until the program no longer has the port open.
    EXPECT_TRUE(module.waitForHostOpen(false, 5s));
    // The tty's exclusive mode outlives the process unless the port was closed.
    EXPECT_FALSE(exclusiveModeSet(module.devicePath()));
    EXPECT_EQ(module.received(), "AT"); // the name never went out
}

TEST(BtctlProgram, ListShowsARegisteredPortAndWhereItLeads) {
    // The process id in the directory name keeps runs of this test apart; XDG_RUNTIME_DIR below
    // points the program at it.
    const fs::path runtime = fs::temp_directory_path() / ("btctl-list-" + std::to_string(getpid()));
    fs::create_directories(runtime / "serial");
    {
        VirtualModule::Options options;
        options.linkName = "bench";
        options.runtimeDir = (runtime / "serial").string();
        VirtualModule module(options);
        const std::vector<std::string> environment{"XDG_RUNTIME_DIR=" + runtime.string()};
        const std::string link = (runtime / "serial" / "bench").string();

        // The module registers "bench" under serial/ there; list prints each link, a tab, "target"
        // and the device it leads to.
        ProgramRun plain({"list"}, environment);
        EXPECT_EQ(plain.exitStatus(), 0);
        EXPECT_NE(plain.out().find(link + "\ttarget " + module.devicePath() + "\n"),
                  std::string::npos)
            << plain.out();

        ProgramRun json({"list", "--json"}, environment);
        EXPECT_EQ(json.exitStatus(), 0);
        EXPECT_NE(json.out().find("{\"port\":\"" + link + "\",\"target\":\"" + module.devicePath() +
                                  "\"}"),
                  std::string::npos)
            << json.out();
    }
    // The inner scope has ended the module before its directory is removed.
    fs::remove_all(runtime);
}

} // namespace
