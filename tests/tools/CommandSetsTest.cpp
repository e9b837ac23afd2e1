// SPDX-License-Identifier: GPL-3.0-or-later
// The three command sets' answers and what they keep, without a terminal: the
// firmware is given each command as the quiet gap frames it.
#include "CrLfCommandSet.h"
#include "ModuleFirmware.h"
#include "ModuleSetup.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using Set = VirtualModule::CommandSet;

// Only the command set is chosen. Every other option keeps its default, and the tables below rely
// on that (the default name and PIN, and a stored rate of 9600).
VirtualModule::Options optionsOf(Set set) {
    VirtualModule::Options options;
    options.commandSet = set;
    return options;
}

// The firmware's reply to one command, sent as a host of its set sends it (CR LF
// after it for the CR LF set); nothing when it gives none.
std::optional<ModuleProtocol::Reply> replyOf(ModuleFirmware& firmware, Set set,
                                             const std::string& command, int rateNow = 9600) {
    // Only the CR LF set gets a line end added, so the Plain and OK+ sets see the bare command.
    // The true argument marks the bytes as heard right, and rateNow is the rate the module runs at
    // when it hears them.
    const auto answers =
        firmware.take(set == Set::CrLf ? command + "\r\n" : command, true, rateNow);
    // No answers at all means no reply. An answer whose reply is empty is passed on as it stands.
    if (answers.empty())
        return std::nullopt;
    // More than one answer to a single command fails the test, but the first answer is still
    // returned.
    EXPECT_EQ(answers.size(), 1u) << command;
    return answers.front().reply;
}

std::string shown(const std::optional<ModuleProtocol::Reply>& reply) {
    // The reply text is quoted, so an empty reply text and no answer look different in failure
    // messages.
    return reply ? "\"" + reply->text + "\"" : "no answer";
}

TEST(CommandSets, EachSetAnswersItsOwnCommandsAndNoOtherSets) {
    // Across the table, the CR LF set answers any command it does not know with ERROR:(0), while
    // the Plain and OK+ sets stay silent. Neither of those two takes CR LF around AT. The address
    // comes back lower case and split for CR LF, but upper case and whole for OK+.
    const struct {
        Set set;
        std::string command;
        std::optional<std::string> reply; // nothing: no answer at all
    } cases[] = {
        {Set::Plain, "AT", "OK"},
        {Set::Plain, "AT+NAMEBench01", "OKsetname"},
        {Set::Plain, "AT+NAME?", "OKsetname"}, // no queries: it is named "?"
        {Set::Plain, "AT+NAME=x", "OKsetname"},
        {Set::Plain, "AT+PIN4321", "OKsetPIN"},
        {Set::Plain, "AT+VERSION", "OKquenlo-vmodule-plain"},
        {Set::Plain, "AT+PASS123456", std::nullopt},
        {Set::Plain, "AT+PSWD=4321", std::nullopt},
        {Set::Plain, "AT+BAUD?", std::nullopt},
        {Set::Plain, "AT+BAUD0", std::nullopt},
        {Set::Plain, "AT+VERS?", std::nullopt},
        {Set::Plain, "AT+VERSION?", std::nullopt},
        {Set::Plain, "\r\nAT\r\n", std::nullopt},
        {Set::CrLf, "AT", "OK\r\n"},
        {Set::CrLf, "AT+NAME=Bench01", "OK\r\n"},
        {Set::CrLf, "AT+PSWD=4321", "OK\r\n"},
        {Set::CrLf, "AT+UART=115200,1,2", "OK\r\n"},
        {Set::CrLf, "AT+NAME?", "+NAME:quenlo-vmodule\r\nOK\r\n"},
        {Set::CrLf, "AT+PSWD?", "+PSWD:1234\r\nOK\r\n"},
        {Set::CrLf, "AT+UART?", "+UART:9600,0,0\r\nOK\r\n"},
        {Set::CrLf, "AT+VERSION?", "+VERSION:quenlo-vmodule-crlf\r\nOK\r\n"},
        {Set::CrLf, "AT+ADDR?", "+ADDR:98d3:31:fd1234\r\nOK\r\n"},
        {Set::CrLf, "AT+ROLE?", "+ROLE:0\r\nOK\r\n"},
        {Set::CrLf, "AT+NAMEBench01", "ERROR:(0)\r\n"},
        {Set::CrLf, "AT+PIN4321", "ERROR:(0)\r\n"},
        {Set::CrLf, "AT+PASS123456", "ERROR:(0)\r\n"},
        {Set::CrLf, "AT+BAUD4", "ERROR:(0)\r\n"},
        {Set::CrLf, "AT+VERSION", "ERROR:(0)\r\n"},
        {Set::CrLf, "AT+VERS?", "ERROR:(0)\r\n"},
        {Set::CrLf, "AT+BAUD?", "ERROR:(0)\r\n"},
        {Set::OkPlus, "AT", "OK"},
        {Set::OkPlus, "AT+NAMEBench01", "OK+Set:Bench01"},
        {Set::OkPlus, "AT+PASS123456", "OK+Set:123456"},
        {Set::OkPlus, "AT+BAUD3", "OK+Set:3"},
        {Set::OkPlus, "AT+NAME?", "OK+Get:quenlo-vmodule"},
        {Set::OkPlus, "AT+PASS?", "OK+Get:000000"},
        {Set::OkPlus, "AT+BAUD?", "OK+Get:0"},
        {Set::OkPlus, "AT+ADDR?", "OK+Get:98D331FD1234"},
        {Set::OkPlus, "AT+VERS?", "quenlo-vmodule-okplus"},
        {Set::OkPlus, "AT+NAMEwhat?", "OK+Set:what?"},
        {Set::OkPlus, "AT+PIN4321", std::nullopt},
        {Set::OkPlus, "AT+PIN123456", std::nullopt},
        {Set::OkPlus, "AT+VERSION", std::nullopt},
        {Set::OkPlus, "AT+NAME=Bench01", std::nullopt},
        {Set::OkPlus, "AT+NAME", std::nullopt},
        {Set::OkPlus, "AT+PSWD=123456", std::nullopt},
        {Set::OkPlus, "AT+BAUD9", std::nullopt},
        {Set::OkPlus, "AT+BAUD", std::nullopt},
        {Set::OkPlus, "AT+BAUD10", std::nullopt},
        {Set::OkPlus, "AT+ROLE?", std::nullopt},
        {Set::OkPlus, "\r\nAT\r\n", std::nullopt},
    };
    for (const auto& c : cases) {
        // A fresh firmware for each case, so a rename or new PIN in one row never shows in the
        // next row's replies.
        ModuleFirmware firmware(optionsOf(c.set));
        const auto reply = replyOf(firmware, c.set, c.command);
        // Both sides are compared as rendered strings, so a mismatch prints the quoted text or "no
        // answer".
        EXPECT_EQ(shown(reply), c.reply ? "\"" + *c.reply + "\"" : "no answer") << c.command;
    }
}

// The firmware that differs from its set's usual one, each command as the host sends
// it (its CR LF written out): the reply and the rate the module runs at after it.
TEST(CommandSets, EachFirmwareVariantAnswersItsOwnWay) {
    using Reply = ModuleProtocol::Reply;
    // Builds an option setter for the OK+ set with the given version query and line-end rule. It
    // captures by value, so each setter keeps its own pair.
    const auto okPlus = [](VirtualModule::VersionQuery query, bool crLf) {
        return [=](VirtualModule::Options& o) {
            o.commandSet = Set::OkPlus;
            o.okPlusVersionQuery = query;
            o.okPlusCrLf = crLf;
        };
    };
    const auto uartAtOnce = [](VirtualModule::Options& o) {
        o.commandSet = Set::CrLf;
        o.uartAtOnce = true;
    };
    using Query = VirtualModule::VersionQuery;
    // Here the OK+ firmware that wants CR LF answers only a command that ends in exactly "\r\n";
    // "\n", "\r" or nothing at the end get no answer. A rate in a reply appears only for the
    // firmware that moves at once, and only when that rate is valid.
    const struct {
        const char* firmware;
        std::function<void(VirtualModule::Options&)> options;
        std::string command;
        std::optional<Reply> reply;
    } cases[] = {
        {"okplus, AT+VERS?", okPlus(Query::Vers, false), "AT+VERR?", std::nullopt},
        {"okplus, no version query", okPlus(Query::None, false), "AT+VERS?", std::nullopt},
        {"okplus, no version query", okPlus(Query::None, false), "AT+VERR?", std::nullopt},
        {"okplus, AT+VERR?", okPlus(Query::Verr, false), "AT+VERR?",
         Reply{"quenlo-vmodule-okplus"}},
        {"okplus, AT+VERR?", okPlus(Query::Verr, false), "AT+VERS?", std::nullopt},
        {"okplus, CR LF", okPlus(Query::Vers, true), "AT", std::nullopt},
        {"okplus, CR LF", okPlus(Query::Vers, true), "AT\r\n", Reply{"OK\r\n"}},
        {"okplus, CR LF", okPlus(Query::Vers, true), "AT\n", std::nullopt},
        {"okplus, CR LF", okPlus(Query::Vers, true), "AT\r", std::nullopt},
        {"okplus, CR LF", okPlus(Query::Vers, true), "AT+NAMEGarden", std::nullopt},
        {"okplus, CR LF", okPlus(Query::Vers, true), "AT+NAMEGarden\r\n",
         Reply{"OK+Set:Garden\r\n"}},
        {"okplus, CR LF", okPlus(Query::Vers, true), "AT+PASS123456\r\n",
         Reply{"OK+Set:123456\r\n"}},
        {"okplus, CR LF", okPlus(Query::Vers, true), "AT+BAUD4\r\n", Reply{"OK+Set:4\r\n"}},
        {"okplus, CR LF", okPlus(Query::Vers, true), "AT+NAME?\r\n",
         Reply{"OK+Get:quenlo-vmodule\r\n"}},
        {"okplus, CR LF", okPlus(Query::Vers, true), "AT+VERS?\r\n",
         Reply{"quenlo-vmodule-okplus\r\n"}},
        {"okplus, CR LF", okPlus(Query::Vers, true), "AT+PIN4321\r\n", std::nullopt},
        {"okplus, CR LF, AT+VERR?", okPlus(Query::Verr, true), "AT+VERR?\r\n",
         Reply{"quenlo-vmodule-okplus\r\n"}},
        {"okplus, CR LF, AT+VERR?", okPlus(Query::Verr, true), "AT+VERS?\r\n", std::nullopt},
        {"crlf, UART rate at once", uartAtOnce, "AT+UART=115200,0,0\r\n", Reply{"OK\r\n", 115200}},
        {"crlf, UART rate at once", uartAtOnce, "AT+UART=14400,0,0\r\n", Reply{"ERROR:(12)\r\n"}},
        {"crlf, UART rate at once", uartAtOnce, "AT+UART?\r\n", Reply{"+UART:9600,0,0\r\nOK\r\n"}},
        {"crlf", [](auto& o) { o.commandSet = Set::CrLf; }, "AT+UART=115200,0,0\r\n",
         Reply{"OK\r\n"}},
    };
    for (const auto& c : cases) {
        VirtualModule::Options options;
        c.options(options);
        ModuleFirmware firmware(options);
        // The command is given exactly as written, CR LF included, unlike through replyOf.
        const auto answers = firmware.take(c.command, true, 9600);
        ASSERT_LE(answers.size(), 1u) << c.firmware << ": " << c.command;
        const auto reply = answers.empty() ? std::nullopt : answers.front().reply;
        EXPECT_EQ(shown(reply), shown(c.reply)) << c.firmware << ": " << c.command;
        // newRate is compared on its own because shown() prints only the text. Both no answer and
        // no rate change count as 0.
        EXPECT_EQ(reply ? reply->newRate : 0, c.reply ? c.reply->newRate : 0)
            << c.firmware << ": " << c.command;
    }
}

TEST(CommandSets, CrLfFirmwareThatMovedAtOnceAnswersAnOldRateLineItCannotRead) {
    auto options = optionsOf(Set::CrLf);
    options.uartAtOnce = true;
    ModuleFirmware movedAtOnce(options);
    // The bytes were sent at the old rate, heard wrong at 115200. The "AT" after the line end
    // reaches the firmware in the same call.
    const auto answers = movedAtOnce.take("AT+UART?\r\nAT", false, 115200);
    ASSERT_EQ(answers.size(), 1u);
    // The firmware that moved at once still finds a line end in the noise. The line it frames is
    // not the one sent, and it answers with ERROR:(0).
    EXPECT_TRUE(answers.front().line.ends_with("\r\n"));
    EXPECT_NE(answers.front().line, "AT+UART?\r\n");
    EXPECT_EQ(shown(answers.front().reply), "\"ERROR:(0)\r\n\"");
    // What followed the line end is noise held as the start of the next line.
    EXPECT_EQ(shown(replyOf(movedAtOnce, Set::CrLf, "AT")), "\"ERROR:(0)\r\n\"");
    // Once the spoilt line has been answered, a clean "AT" gets OK again.
    EXPECT_EQ(shown(replyOf(movedAtOnce, Set::CrLf, "AT")), "\"OK\r\n\"");

    // The usual firmware hears no line end in noise: no answer, and the next line
    // at the right rate is spoilt.
    ModuleFirmware usual(optionsOf(Set::CrLf));
    EXPECT_TRUE(usual.take("AT+UART?\r\n", false, 9600).empty());
    EXPECT_EQ(shown(replyOf(usual, Set::CrLf, "AT")), "\"ERROR:(0)\r\n\"");
}

// A module of each set (and firmware) set by its own commands: what its queries then
// report, and what it holds.
TEST(CommandSets, WhatASetsCommandsSetIsWhatItsQueriesReport) {
    // Each row's exchanges run in order against one firmware. The name, PIN and stored rate it
    // then holds are compared, so later queries see what earlier commands set.
    const struct {
        const char* module;
        std::function<void(VirtualModule::Options&)> firmware;
        std::vector<std::pair<std::string, std::string>> exchanges; // command, reply
        std::string name;
        std::string pin;
        int storedRate;
    } cases[] = {
        {"plain",
         [](auto& o) { o.commandSet = Set::Plain; },
         {{"AT+NAMEBench 01", "OKsetname"}, {"AT+PIN4321", "OKsetPIN"}},
         "Bench 01",
         "4321",
         9600},
        {"crlf",
         [](auto& o) { o.commandSet = Set::CrLf; },
         {{"AT+NAME=Bench 01", "OK\r\n"},
          {"AT+PSWD=4321", "OK\r\n"},
          {"AT+UART=57600,1,0", "OK\r\n"},
          {"AT+NAME?", "+NAME:Bench 01\r\nOK\r\n"},
          {"AT+PSWD?", "+PSWD:4321\r\nOK\r\n"},
          {"AT+UART?", "+UART:57600,1,0\r\nOK\r\n"}},
         "Bench 01",
         "4321",
         57600},
        {"crlf, quoted PIN",
         [](auto& o) {
             o.commandSet = Set::CrLf;
             o.quotedPin = true;
         },
         {{"AT+PSWD=4321", "ERROR:(1D)\r\n"},
          {"AT+PSWD?", "+PIN:\"1234\"\r\nOK\r\n"},
          {"AT+PSWD=\"4321\"", "OK\r\n"},
          {"AT+PSWD?", "+PIN:\"4321\"\r\nOK\r\n"},
          {"AT+PSWD=\"43\"21", "ERROR:(1D)\r\n"}},
         "quenlo-vmodule",
         "4321",
         9600},
        {"crlf, the older firmware takes quotes as part of the PIN",
         [](auto& o) { o.commandSet = Set::CrLf; },
         {{"AT+PSWD=\"4321\"", "OK\r\n"}, {"AT+PSWD?", "+PSWD:\"4321\"\r\nOK\r\n"}},
         "quenlo-vmodule",
         "\"4321\"",
         9600},
        {"okplus, OK+Get:",
         [](auto& o) { o.commandSet = Set::OkPlus; },
         {{"AT+NAMEBench01", "OK+Set:Bench01"},
          {"AT+PASS654321", "OK+Set:654321"},
          {"AT+BAUD7", "OK+Set:7"},
          {"AT+NAME?", "OK+Get:Bench01"},
          {"AT+PASS?", "OK+Get:654321"},
          {"AT+BAUD?", "OK+Get:7"}},
         "Bench01",
         "654321",
         1200},
        {"okplus, OK+<KEY>:",
         [](auto& o) {
             o.commandSet = Set::OkPlus;
             o.queryForm = VirtualModule::QueryForm::Key;
             // Given lower case; the AT+ADDR? reply below reports it upper case.
             o.address = "001a7d0a0b0c";
         },
         {{"AT+NAMEBench01", "OK+Set:Bench01"},
          {"AT+PASS654321", "OK+Set:654321"},
          {"AT+BAUD8", "OK+Set:8"},
          {"AT+NAME?", "OK+NAME:Bench01"},
          {"AT+PASS?", "OK+PASS:654321"},
          {"AT+BAUD?", "OK+BAUD:8"},
          {"AT+ADDR?", "OK+ADDR:001A7D0A0B0C"},
          {"AT+VERS?", "quenlo-vmodule-okplus"}},
         "Bench01",
         "654321",
         230400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.module);
        VirtualModule::Options options;
        c.firmware(options);
        ModuleFirmware firmware(options);
        // The command set comes from the options the row's setter filled in, so replyOf adds CR LF
        // just for CR LF rows.
        for (const auto& [command, expected] : c.exchanges)
            EXPECT_EQ(shown(replyOf(firmware, options.commandSet, command)), '"' + expected + '"')
                << command;
        const ModuleState state = firmware.state();
        EXPECT_EQ(state.name, c.name);
        EXPECT_EQ(state.pin, c.pin);
        // The Plain set's stored rate is not compared, even though its row lists 9600.
        if (options.commandSet != Set::Plain) {
            EXPECT_EQ(state.storedRate, c.storedRate);
        }
    }
}

TEST(CommandSets, OnlyTheOkPlusSetTakesItsStoredRateAtAPowerCycle) {
    // Each code of its own table, as its makers number it.
    const int okPlusRates[] = {9600, 19200, 38400, 57600, 115200, 4800, 2400, 1200, 230400};
    // One code for each of the nine table entries, each on a fresh firmware. For example, AT+BAUD7
    // stores 1200 and AT+BAUD8 stores 230400.
    for (int code = 0; code < 9; ++code) {
        ModuleFirmware firmware(optionsOf(Set::OkPlus));
        const auto reply = replyOf(firmware, Set::OkPlus, "AT+BAUD" + std::to_string(code));
        ASSERT_TRUE(reply) << code;
        EXPECT_EQ(reply->newRate, 0) << "it runs at its old rate until it is switched off";
        // Given the rate it runs at now (9600), a power cycle returns the stored rate for that
        // code.
        EXPECT_EQ(firmware.rateAfterPowerCycle(9600), okPlusRates[code]) << code;
    }
    ModuleFirmware crLf(optionsOf(Set::CrLf));
    EXPECT_EQ(shown(replyOf(crLf, Set::CrLf, "AT+UART=115200,0,0")), "\"OK\r\n\"");
    // After AT+UART=115200 the CR LF set comes back from a power cycle at whatever rate it was
    // running: 38400 in gives 38400 out.
    EXPECT_EQ(crLf.rateAfterPowerCycle(38400), 38400);
    ModuleFirmware plain(optionsOf(Set::Plain));
    // The Plain set moves at once: code 8 gives a new rate of 115200 in the reply, where the same
    // code means 230400 for OK+. A power cycle keeps that rate.
    EXPECT_EQ(replyOf(plain, Set::Plain, "AT+BAUD8")->newRate, 115200);
    EXPECT_EQ(plain.rateAfterPowerCycle(115200), 115200);
}

TEST(CommandSets, APlainModuleThatKeepsItsRateSaysSoInItsReply) {
    auto options = optionsOf(Set::Plain);
    options.keepsRate = true;
    ModuleFirmware firmware(options);
    for (const auto& [command, rateNow] : {std::pair{"AT+BAUD7", 9600}, {"AT+BAUD4", 38400}}) {
        // The reply is "OK" followed by the rate it runs at now, with no new rate, whatever code
        // was asked for. AT+BAUD4 at 38400 gives "OK38400".
        const auto reply = replyOf(firmware, Set::Plain, command, rateNow);
        ASSERT_TRUE(reply) << command;
        EXPECT_EQ(*reply, (ModuleProtocol::Reply{"OK" + std::to_string(rateNow), 0})) << command;
    }
}

TEST(CommandSets, BadUartArgumentsAreErrorsThatChangeNothing) {
    // From these rows, a bad rate is error 12 (an unlisted rate, a negative one, an empty one, or
    // letters). A bad second field is 13, a bad third field is 14, and a wrong number of fields or
    // no arguments at all is 0.
    const struct {
        std::string arguments;
        std::string error;
    } cases[] = {
        {"14400,0,0", "12"}, {"-9600,0,0", "12"}, {",0,0", "12"},     {"96OO,0,0", "12"},
        {"9600,2,0", "13"},  {"9600,+1,0", "13"}, {"9600,0,3", "14"}, {"9600,0,", "14"},
        {"9600,0", "0"},     {"9600,0,0,0", "0"}, {"", "0"},
    };
    // One firmware serves every row, so the single state check at the end shows that none of the
    // rejected commands changed anything.
    ModuleFirmware firmware(optionsOf(Set::CrLf));
    const ModuleState before = firmware.state();
    for (const auto& c : cases) {
        EXPECT_EQ(shown(replyOf(firmware, Set::CrLf, "AT+UART=" + c.arguments)),
                  "\"ERROR:(" + c.error + ")\r\n\"")
            << c.arguments;
    }
    EXPECT_EQ(firmware.state(), before);
}

TEST(CommandSets, AModuleThatDoesNotAnswerOrMishearsChangesNothing) {
    for (const Set set : {Set::Plain, Set::CrLf, Set::OkPlus}) {
        // Each command is passed as heard wrong (false), in every set. Nothing is answered and
        // nothing changes.
        ModuleFirmware misheard(optionsOf(set));
        const ModuleState before = misheard.state();
        for (const char* command : {"AT+NAMEx", "AT+NAME=x\r\n", "AT+PIN1111", "AT+PASS111111"})
            EXPECT_TRUE(misheard.take(command, false, 9600).empty()) << command;
        EXPECT_EQ(misheard.state(), before);

        auto options = optionsOf(set);
        options.answerCommands = false;
        ModuleFirmware silent(options);
        // With answerCommands off, the command is given as heard right.
        const auto answers = silent.take("AT+NAME=x\r\n", true, 9600);
        // The CR LF set still takes the line; no set answers it.
        ASSERT_EQ(answers.size(), set == Set::CrLf ? 1u : 0u);
        if (!answers.empty()) {
            // The line is still framed exactly as it was sent.
            EXPECT_EQ(answers.front().line, "AT+NAME=x\r\n");
            EXPECT_FALSE(answers.front().reply);
        }
        EXPECT_EQ(silent.state(), before);
    }
}

TEST(CommandSets, EachSetStartsWithItsOwnDefaultsOrWhatTheOptionsGive) {
    const struct {
        Set set;
        std::string pin;
        std::string version;
    } defaults[] = {{Set::Plain, "1234", "quenlo-vmodule-plain"},
                    {Set::CrLf, "1234", "quenlo-vmodule-crlf"},
                    {Set::OkPlus, "000000", "quenlo-vmodule-okplus"}};
    for (const auto& d : defaults) {
        // Each state is built from options that first pass checkedOptions.
        const ModuleState state = initialState(checkedOptions(optionsOf(d.set)));
        EXPECT_EQ(state.name, "quenlo-vmodule");
        EXPECT_EQ(state.pin, d.pin);
        EXPECT_EQ(state.version, d.version);
        // The default address is reported upper case in every set.
        EXPECT_EQ(state.address, "98D331FD1234");
        EXPECT_EQ(state.storedRate, 9600);
    }
    auto given = optionsOf(Set::OkPlus);
    given.name = "Bench01";
    given.pin = "654321";
    given.version = "HM V1";
    given.address = "a4c138fd0001";
    given.moduleBaudRate = 115200;
    given.storedBaudRate = 1200;
    const ModuleState state = initialState(checkedOptions(given));
    // The given address is stored upper case, and the other given values are kept as set.
    EXPECT_EQ(state, (ModuleState{"Bench01", "654321", "HM V1", "A4C138FD0001", 0, 1200}));
}

TEST(CommandSets, RefusesAModuleNoFirmwareCouldBe) {
    // The entries are an address one digit short, one with a non-hex digit, a negative stored
    // rate, a four-digit PIN for OK+ (its default has six), and, for OK+, a stored rate or running
    // rate its code table does not hold.
    const std::function<void(VirtualModule::Options&)> bad[] = {
        [](auto& o) { o.address = "98D331FD123"; },
        [](auto& o) { o.address = "98D331FD123G"; },
        [](auto& o) { o.storedBaudRate = -1; },
        [](auto& o) {
            o.commandSet = Set::OkPlus;
            o.pin = "1234";
        },
        [](auto& o) {
            o.commandSet = Set::OkPlus;
            o.storedBaudRate = 14400;
        },
        [](auto& o) { // its stored rate is the one it runs at, which its table lacks
            o.commandSet = Set::OkPlus;
            o.moduleBaudRate = 14400;
        },
    };
    // The index is streamed so a failure names the entry that did not throw.
    for (std::size_t i = 0; i < std::size(bad); ++i) {
        VirtualModule::Options options;
        bad[i](options);
        EXPECT_THROW(checkedOptions(options), std::invalid_argument) << i;
    }
}

// The twelve hex digits are split 4, 2 and 6, lower-cased, and stripped of leading zeros, with an
// all-zero part shown as "0". For example, "001A7D0A0B0C" becomes "001a", "7d" and "0a0b0c", which
// gives "1a:7d:a0b0c".
TEST(CommandSets, TheCrLfSetShowsAnAddressAsNapUapLapWithoutLeadingZeros) {
    EXPECT_EQ(CrLfCommandSet::shownAddress("98D331FD1234"), "98d3:31:fd1234");
    EXPECT_EQ(CrLfCommandSet::shownAddress("001A7D0A0B0C"), "1a:7d:a0b0c");
    EXPECT_EQ(CrLfCommandSet::shownAddress("000000000000"), "0:0:0");
}

} // namespace
