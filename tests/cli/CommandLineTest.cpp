// SPDX-License-Identifier: GPL-3.0-or-later
#include "CommandLine.h"
#include "HelpText.h"
#include "ProjectInfo.h"

#include <gtest/gtest.h>

using Command = Invocation::Command;
using namespace std::chrono_literals;

namespace {

// Options may come before or after the command and as "--name value" or "--name=value"; every
// parsed field of each invocation is checked.
TEST(CommandLine, ReadsEachCommandWithItsOptionsInEitherForm) {
    const Invocation set =
        parseCommandLine({"set", "/dev/ttyUSB0", "--name", "Bench01", "--pin=0042", "--module-rate",
                          "57600", "--baud=19200", "--timeout", "250", "--json"});
    EXPECT_EQ(set.command, Command::Set);
    EXPECT_EQ(set.port, "/dev/ttyUSB0");
    EXPECT_EQ(set.name, "Bench01");
    EXPECT_EQ(set.pin, "0042");
    EXPECT_EQ(set.moduleRate, 57600);
    EXPECT_EQ(set.lineRate, 19200);
    EXPECT_EQ(set.replyTimeout, 250ms);
    EXPECT_TRUE(set.json);

    // Leading options are taken before the command; without --baud and --timeout the line rate
    // defaults to 9600 and the reply time-out to 1000 ms.
    const Invocation probe = parseCommandLine({"--json", "probe", "COM3"});
    EXPECT_EQ(probe.command, Command::Probe);
    EXPECT_EQ(probe.port, "COM3");
    EXPECT_EQ(probe.lineRate, 9600);
    EXPECT_EQ(probe.replyTimeout, 1000ms);
    EXPECT_EQ(parseCommandLine({"list"}).command, Command::List);
    EXPECT_EQ(parseCommandLine({"find-rate", "COM3"}).command, Command::FindRate);
    // An empty name is a name ("AT+NAME"); "--" ends the options.
    EXPECT_EQ(parseCommandLine({"set", "COM3", "--name="}).name, "");
    // Options stop at "--", so a port whose name starts with a dash is still read as the port.
    EXPECT_EQ(parseCommandLine({"probe", "--", "-odd-port"}).port, "-odd-port");
    const Invocation send =
        parseCommandLine({"send", "COM3", "AT+VERSION?", "--line-end", "crlf", "--baud", "38400"});
    EXPECT_EQ(send.command, Command::Send);
    EXPECT_EQ(send.port, "COM3");
    EXPECT_EQ(send.text, "AT+VERSION?");
    EXPECT_EQ(send.lineEnd, ModuleCommands::LineEnd::CrLf);
    EXPECT_EQ(send.lineRate, 38400);
    // Without --line-end: none, or CR LF for the CR LF set (which the command decides).
    EXPECT_EQ(parseCommandLine({"send", "COM3", "AT"}).lineEnd, std::nullopt);
    EXPECT_EQ(parseCommandLine({"send", "COM3", "AT", "--line-end=cr"}).lineEnd,
              ModuleCommands::LineEnd::Cr);
    EXPECT_EQ(parseCommandLine({"send", "COM3", "AT", "--line-end=lf"}).lineEnd,
              ModuleCommands::LineEnd::Lf);
    EXPECT_EQ(parseCommandLine({"send", "COM3", "AT", "--line-end=none"}).lineEnd,
              ModuleCommands::LineEnd::None);
    // A text that looks like an option follows "--"; a line end alone is something to send.
    EXPECT_EQ(parseCommandLine({"send", "--", "COM3", "--odd"}).text, "--odd");
    EXPECT_EQ(parseCommandLine({"send", "COM3", "", "--line-end", "crlf"}).text, "");
    // An empty text is something to send when the CR LF set ends it.
    EXPECT_EQ(parseCommandLine({"send", "COM3", "", "--command-set", "crlf"}).text, "");

    // commandSet stays empty unless given, and "auto" leaves it empty as well, the same as giving
    // nothing.
    EXPECT_EQ(probe.commandSet, std::nullopt);
    const std::pair<const char*, std::optional<CommandSet>> sets[] = {
        {"auto", std::nullopt},
        {"plain", CommandSet::Plain},
        {"crlf", CommandSet::CrLf},
        {"okplus", CommandSet::OkPlus}};
    for (const auto& [name, set] : sets) {
        // Each of these three commands accepts each set name with the same result.
        for (const char* command : {"probe", "info", "find-rate"})
            EXPECT_EQ(parseCommandLine({command, "COM3", "--command-set", name}).commandSet, set);
    }
    const Invocation info = parseCommandLine({"info", "COM3", "--command-set=okplus", "--json"});
    EXPECT_EQ(info.command, Command::Info);
    EXPECT_EQ(info.port, "COM3");
    // Any set's rate: which set takes it is the module's to say.
    EXPECT_EQ(parseCommandLine({"set", "COM3", "--module-rate", "1382400"}).moduleRate, 1382400);
    // Rates from different sets' tables are all taken here, while 14400 and 2000000 are refused in
    // the next test.
    EXPECT_EQ(parseCommandLine({"set", "COM3", "--module-rate", "230400"}).moduleRate, 230400);
    // "--help" and "-h" set showHelp alone or after a command; "-V" sets showVersion.
    EXPECT_TRUE(parseCommandLine({"--help"}).showHelp);
    EXPECT_TRUE(parseCommandLine({"probe", "-h"}).showHelp);
    EXPECT_TRUE(parseCommandLine({"-V"}).showVersion);
}

// Each list must throw UsageError: a missing or extra port or text, an option the command does not
// take, an unknown value, a non-number or a number out of range. An empty send text is refused
// unless "--line-end crlf" or the crlf set gives it something to send; "--line-end none" and the
// plain set do not.
TEST(CommandLine, RefusesBadCommandLines) {
    const std::vector<std::vector<std::string>> bad{
        {},
        {"frobnicate"},
        {"probe"},
        {"probe", "COM1", "COM2"},
        {"list", "COM1"},
        {"find-rate", "COM1", "--baud", "19200"},
        {"set", "COM1"},
        {"probe", "COM1", "--name", "x"},
        {"set", "COM1", "--module-rate", "14400"},
        {"set", "COM1", "--module-rate", "fast"},
        {"probe", "COM1", "--baud", "0"},
        {"probe", "COM1", "--baud", "96OO"},
        {"probe", "COM1", "--timeout", "-5"},
        {"probe", "COM1", "--timeout"},
        {"probe", "COM1", "--json=yes"},
        {"probe", "COM1", "--bogus"},
        {"send", "COM1"},
        {"send", "COM1", "AT", "extra"},
        {"send", "COM1", ""},
        {"send", "COM1", "", "--line-end", "none"},
        {"send", "COM1", "AT", "--line-end", "crcr"},
        {"send", "COM1", "AT", "--line-end"},
        {"send", "COM1", "AT", "--name", "x"},
        {"probe", "COM1", "--line-end", "crlf"},
        {"set", "COM1", "--name", "x", "--line-end", "none"},
        {"probe", "COM1", "--command-set", "hc05"},
        {"probe", "COM1", "--command-set"},
        {"list", "--command-set", "plain"},
        {"info"},
        {"info", "COM1", "--pin", "1234"},
        {"set", "COM1", "--module-rate", "14400"},
        {"set", "COM1", "--module-rate", "2000000"},
        {"send", "COM1", "", "--command-set", "plain"},
    };
    // The printed argument list names the failing case in the failure message.
    for (const auto& arguments : bad)
        EXPECT_THROW(parseCommandLine(arguments), UsageError) << testing::PrintToString(arguments);
}

// Each fragment must appear somewhere in the help text. "\n  5  " checks that status 5 starts its
// own indented line, not just that the digit appears.
TEST(HelpText, NamesEveryCommandAndExitStatusAndTheBuildsVersion) {
    const std::string help = helpText();
    for (const char* part :
         {"Usage: quenlo-btctl", "list", "probe PORT", "set PORT", "info PORT", "find-rate PORT",
          "send PORT TEXT", "--module-rate", "--line-end", "--command-set", "okplus", "--json",
          "Exit status:", "CR LF", "\n  5  ", "130"})
        EXPECT_NE(help.find(part), std::string::npos) << part;
    // The version text is the program name, the build's projectVersion and a newline.
    EXPECT_EQ(versionText(), std::string("quenlo-btctl ") + projectVersion + "\n");
}

} // namespace
