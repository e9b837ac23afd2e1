// SPDX-License-Identifier: GPL-3.0-or-later
// quenlo-btctl as a person or a script runs it, against the virtual module.
#include "ExclusiveMode.h"
#include "ProgramRun.h"
#include "ProjectInfo.h"
#include "VirtualModule.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <thread>

#include <unistd.h>

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// Ends with its line end: what the program prints for a step and for an error.
std::string step(const std::string& sent, const std::string& reply) {
    return "\"" + sent + "\" -> " + reply + "\n";
}

TEST(BtctlProgram, HelpVersionAndABadCommandLine) {
    ProgramRun version({"--version"});
    EXPECT_EQ(version.exitStatus(), 0);
    EXPECT_EQ(version.out(), std::string("quenlo-btctl ") + projectVersion + "\n");

    ProgramRun help({"--help"});
    EXPECT_EQ(help.exitStatus(), 0);
    EXPECT_TRUE(help.out().starts_with("Usage: quenlo-btctl")) << help.out();

    ProgramRun bad({"set", "/dev/null"});
    EXPECT_EQ(bad.exitStatus(), 2);
    EXPECT_EQ(bad.out(), "");
    EXPECT_EQ(bad.errors(), "quenlo-btctl: set wants at least one of --name, --pin and "
                            "--module-rate\nTry 'quenlo-btctl --help'.\n");
}

TEST(BtctlProgram, ProbePrintsTheReplyAsTextAndAsJson) {
    VirtualModule module;
    ProgramRun plain({"probe", module.devicePath()});
    EXPECT_EQ(plain.exitStatus(), 0) << plain.errors();
    EXPECT_EQ(plain.out(), step("AT", "\"OK\""));
    EXPECT_EQ(plain.errors(), "");

    ProgramRun json({"probe", module.devicePath(), "--json"});
    EXPECT_EQ(json.exitStatus(), 0);
    EXPECT_EQ(json.out(), "{\"port\":\"" + module.devicePath() +
                              "\",\"baud\":9600,\"steps\":[{\"baud\":9600,\"sent\":\"AT\","
                              "\"reply\":\"OK\"}],\"exitStatus\":0}\n");
    EXPECT_EQ(module.commands(), (std::vector<std::string>{"AT", "AT"}));
}

TEST(BtctlProgram, AMissingPortIsAPortErrorWithTheSystemsNumber) {
    ProgramRun run({"probe", "/dev/quenlo-no-such-port", "--json"});
    EXPECT_EQ(run.exitStatus(), 3);
    EXPECT_EQ(run.errors(), "quenlo-btctl: Unable to open com port (Error: 2)\n");
    EXPECT_NE(run.out().find("\"error\":\"Unable to open com port (Error: 2)\",\"errorCode\":2,"
                             "\"exitStatus\":3}"),
              std::string::npos)
        << run.out();
}

TEST(BtctlProgram, ASilentModuleIsNoReplyOnceTheTimeOutHasPassed) {
    VirtualModule module(VirtualModule::Options::recordOnly());
    const auto started = std::chrono::steady_clock::now();
    ProgramRun run({"probe", module.devicePath(), "--timeout", "300"});
    EXPECT_EQ(run.exitStatus(), 1);
    EXPECT_GE(std::chrono::steady_clock::now() - started, 300ms);
    EXPECT_EQ(run.out(), step("AT", "no reply"));
    EXPECT_EQ(run.errors(), "quenlo-btctl: no reply within 300 ms\n");
}

// An adapter's chip keeps what the module sent while no program had the port and
// hands it over at open; none of it was sent in answer to the probe.
TEST(BtctlProgram, BytesWaitingFromBeforeTheProbeAreNotItsReply) {
    struct Case {
        const char* held;
        bool answers;
        int exitStatus;
        std::string out;
    };
    const Case cases[] = {
        {"OK+LOST\r\n", false, 1, step("AT", "no reply")},
        {"+READY\r\n", true, 0, step("AT", "\"OK\"")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.held);
        VirtualModule::Options options;
        options.answerCommands = c.answers;
        options.heldForHost = c.held;
        VirtualModule module(options);
        ProgramRun run({"probe", module.devicePath(), "--timeout", "500"});
        EXPECT_EQ(run.exitStatus(), c.exitStatus) << run.errors();
        EXPECT_EQ(run.out(), c.out);
        EXPECT_EQ(module.received(), "AT");
    }
}

TEST(BtctlProgram, AReplyThatIsNotOkIsAnUnexpectedReply) {
    VirtualModule module(VirtualModule::Options::recordOnly());
    ProgramRun run({"probe", module.devicePath()});
    ASSERT_TRUE(module.waitForReceived("AT", 10s));
    module.send("ERROR\r\n");
    EXPECT_EQ(run.exitStatus(), 1);
    EXPECT_EQ(run.out(), step("AT", "\"ERROR\\x0D\\x0A\""));
    EXPECT_EQ(run.errors(), "quenlo-btctl: unexpected reply \"ERROR\\x0D\\x0A\"\n");
}

// The walk-through of the README: set everything, then find the module again.
TEST(BtctlProgram, SetSendsEachCommandInOrderAndFindRateFindsTheModulesNewRate) {
    VirtualModule module;
    ProgramRun set({"set", module.devicePath(), "--module-rate", "57600", "--pin", "4321", "--name",
                    "Bench01"});
    EXPECT_EQ(set.exitStatus(), 0) << set.errors();
    EXPECT_EQ(set.out(), step("AT", "\"OK\"") + step("AT+NAMEBench01", "\"OKsetname\"") +
                             step("AT+PIN4321", "\"OKsetPIN\"") + step("AT+BAUD7", "\"OK57600\""));
    EXPECT_EQ(module.commands(),
              (std::vector<std::string>{"AT", "AT+NAMEBench01", "AT+PIN4321", "AT+BAUD7"}));
    EXPECT_EQ(module.moduleBaudRate(), 57600);

    ProgramRun find({"find-rate", module.devicePath(), "--timeout", "300"});
    EXPECT_EQ(find.exitStatus(), 0) << find.errors();
    EXPECT_EQ(find.out().substr(find.out().rfind('\n', find.out().size() - 2) + 1), "57600\n");
    EXPECT_NE(find.out().find(step("AT", "no reply (at 9600 baud)")), std::string::npos)
        << find.out();
    EXPECT_NE(find.out().find(step("AT", "\"OK\" (at 57600 baud)")), std::string::npos)
        << find.out();
}

TEST(BtctlProgram, FindRateReportsNoneForASilentModule) {
    VirtualModule module(VirtualModule::Options::recordOnly());
    ProgramRun run({"find-rate", module.devicePath(), "--timeout", "100", "--json"});
    EXPECT_EQ(run.exitStatus(), 1);
    EXPECT_NE(run.out().find("\"moduleRate\":null"), std::string::npos) << run.out();
    EXPECT_EQ(run.errors(),
              "quenlo-btctl: no module answered \"OK\" at any rate from 1200 to 115200\n");
    EXPECT_EQ(module.commands(), std::vector<std::string>(8, "AT"));
}

TEST(BtctlProgram, RefusedPinsAndNamesSendNothingAtAll) {
    const struct {
        std::vector<std::string> options;
        std::string refusal;
    } cases[] = {
        {{"--pin", "BTPIN"}, "Only numbers can be a pin.."},
        {{"--name", "Good", "--pin", "2147483648"}, "Only numbers can be a pin.."},
        {{"--name", "\xC4\x80"}, "Only Latin-1 characters can be in a name.."}, // U+0100
        {{"--name", "\xFC"}, "the name is not valid UTF-8 text"},               // not UTF-8
    };
    VirtualModule module;
    for (const auto& each : cases) {
        std::vector<std::string> arguments{"set", module.devicePath()};
        arguments.insert(arguments.end(), each.options.begin(), each.options.end());
        ProgramRun run(arguments);
        EXPECT_EQ(run.exitStatus(), 4) << each.refusal;
        EXPECT_EQ(run.errors(), "quenlo-btctl: " + each.refusal + "\n");
        EXPECT_EQ(run.out(), "");
    }
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(module.received(), "");
    EXPECT_FALSE(module.hostHasOpen());
}

TEST(BtctlProgram, ANameTypedInUtf8ReachesTheModuleOneByteACharacter) {
    VirtualModule module;
    ProgramRun run({"set", module.devicePath(), "--name",
                    "M\xC3\xBC"
                    "ller"});
    EXPECT_EQ(run.exitStatus(), 0) << run.errors();
    EXPECT_EQ(module.commands(), (std::vector<std::string>{"AT", "AT+NAMEM\xFCller"}));
    EXPECT_NE(run.out().find(step("AT+NAMEM\\xFCller", "\"OKsetname\"")), std::string::npos)
        << run.out();
}

TEST(BtctlProgram, CtrlCDuringSetClosesThePortBeforeItExits) {
    VirtualModule module(VirtualModule::Options::recordOnly());
    ProgramRun run({"set", module.devicePath(), "--name", "Bench01", "--timeout", "60000"});
    ASSERT_TRUE(module.waitForReceived("AT", 10s));
    ASSERT_TRUE(module.hostHasOpen());
    run.signal(SIGINT);
    EXPECT_EQ(run.exitStatus(), 130);
    EXPECT_EQ(run.errors(), "quenlo-btctl: interrupted\n");
    EXPECT_TRUE(module.waitForHostOpen(false, 5s));
    // The tty's exclusive mode outlives the process unless the port was closed.
    EXPECT_FALSE(exclusiveModeSet(module.devicePath()));
    EXPECT_EQ(module.received(), "AT"); // the name never went out
}

TEST(BtctlProgram, ListShowsARegisteredPortAndWhereItLeads) {
    const fs::path runtime = fs::temp_directory_path() / ("btctl-list-" + std::to_string(getpid()));
    fs::create_directories(runtime / "serial");
    {
        VirtualModule::Options options;
        options.linkName = "bench";
        options.runtimeDir = (runtime / "serial").string();
        VirtualModule module(options);
        const std::vector<std::string> environment{"XDG_RUNTIME_DIR=" + runtime.string()};
        const std::string link = (runtime / "serial" / "bench").string();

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
    fs::remove_all(runtime);
}

} // namespace
