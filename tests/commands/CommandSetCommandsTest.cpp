// SPDX-License-Identifier: GPL-3.0-or-later
// The CR LF and "OK+" sets' command texts, the OK+ rate table and each set's limits.
#include "CommandSet.h"
#include "CommandSetLimits.h"
#include "CrLfCommands.h"
#include "OkPlusCommands.h"

#include <gtest/gtest.h>

namespace {

// CR LF commands put "=" after the keyword and end with "\r\n"; OK+ commands join keyword and
// value with no separator and no line end.
TEST(CommandSetCommands, EachSetsTextsAreItsOwn) {
    EXPECT_EQ(CrLfCommands::setName(u"Bench 01"), u"AT+NAME=Bench 01\r\n");
    EXPECT_EQ(CrLfCommands::setPin(u"0042"), u"AT+PSWD=0042\r\n");
    // Unlike setPin, this wraps the PIN in double quotes.
    EXPECT_EQ(CrLfCommands::setQuotedPin(u"0042"), u"AT+PSWD=\"0042\"\r\n");
    // The rate is followed by two fixed zero fields.
    EXPECT_EQ(CrLfCommands::setUart(1382400), u"AT+UART=1382400,0,0\r\n");
    EXPECT_EQ(CrLfCommands::query(CrLfCommands::Query::Pin), u"AT+PSWD?\r\n");
    EXPECT_EQ(CrLfCommands::query(CrLfCommands::Query::Address), u"AT+ADDR?\r\n");

    EXPECT_EQ(OkPlusCommands::setName(u"Bench01"), u"AT+NAMEBench01");
    EXPECT_EQ(OkPlusCommands::setPin(u"004200"), u"AT+PASS004200");
    EXPECT_EQ(OkPlusCommands::query(OkPlusCommands::Query::Pin), u"AT+PASS?");
    EXPECT_EQ(OkPlusCommands::query(OkPlusCommands::Query::Version), u"AT+VERS?");
    EXPECT_EQ(OkPlusCommands::query(OkPlusCommands::Query::BaudRate), u"AT+BAUD?");
}

// The codes are not in rate order: 4800, 2400 and 1200 take codes after 115200, and 230400 takes
// 8; each pair is checked both ways.
TEST(CommandSetCommands, TheOkPlusRateTableIsItsOwnBothWays) {
    const std::pair<int, char16_t> table[] = {{9600, u'0'},  {19200, u'1'},  {38400, u'2'},
                                              {57600, u'3'}, {115200, u'4'}, {4800, u'5'},
                                              {2400, u'6'},  {1200, u'7'},   {230400, u'8'}};
    for (const auto& [rate, code] : table) {
        EXPECT_EQ(OkPlusCommands::setBaudRate(rate), u"AT+BAUD" + std::u16string(1, code));
        EXPECT_EQ(OkPlusCommands::rateOfCode(std::u16string(1, code)), rate);
    }
    // 14400 has no code, so there is no command for it.
    EXPECT_EQ(OkPlusCommands::setBaudRate(14400), std::nullopt);
    // rateOfCode takes exactly one character from the table, so an empty string, two characters, a
    // sign or a letter give nothing.
    for (const std::u16string code : {u"9", u"", u"00", u"-1", u"a"})
        EXPECT_EQ(OkPlusCommands::rateOfCode(code), std::nullopt);
}

TEST(CommandSetCommands, EachSetsLimits) {
    using CommandSetLimits::pinRefusal;
    using CommandSetLimits::rateRefusal;
    EXPECT_EQ(pinRefusal(CommandSet::Plain, u"4321"), std::nullopt);
    EXPECT_EQ(pinRefusal(CommandSet::CrLf, u"4321"), std::nullopt);
    EXPECT_EQ(pinRefusal(CommandSet::OkPlus, u"432100"), std::nullopt);
    // Six zeros pass just as 432100 does.
    EXPECT_EQ(pinRefusal(CommandSet::OkPlus, u"000000"), std::nullopt);
    // The refusal names the required length and the length given, here 4.
    EXPECT_EQ(pinRefusal(CommandSet::OkPlus, u"4321"),
              "the OK+ command set takes a PIN of exactly 6 digits, not 4");
    EXPECT_NE(pinRefusal(CommandSet::OkPlus, u"4321000"), std::nullopt);
    // A non-digit is refused by all three sets with the same text.
    for (const CommandSet set : {CommandSet::Plain, CommandSet::CrLf, CommandSet::OkPlus})
        EXPECT_EQ(pinRefusal(set, u"12a4"), "Only numbers can be a pin..");

    // Plain accepts 1200 but not 230400, while CR LF takes a rate as high as 1382400.
    EXPECT_EQ(rateRefusal(CommandSet::Plain, 1200), std::nullopt);
    EXPECT_NE(rateRefusal(CommandSet::Plain, 230400), std::nullopt);
    EXPECT_EQ(rateRefusal(CommandSet::CrLf, 1382400), std::nullopt);
    EXPECT_EQ(rateRefusal(CommandSet::OkPlus, 230400), std::nullopt);
    // Only the first 47 characters are fixed; 1200 has code 7 in the table above yet is refused
    // here.
    EXPECT_EQ(rateRefusal(CommandSet::OkPlus, 1200)->substr(0, 47),
              "1200 baud is refused for the OK+ command set: i");
    // 460800 has no code, and the message lists the eight accepted rates in ascending order.
    EXPECT_EQ(rateRefusal(CommandSet::OkPlus, 460800),
              "the module's rate in the OK+ command set is one of 2400, 4800, 9600, 19200, "
              "38400, 57600, 115200 or 230400, not 460800");

    // Plain lets CR and LF into a name, CR LF refuses either alone, and OK+ refuses a character
    // above U+00FF.
    EXPECT_EQ(CommandSetLimits::nameRefusal(CommandSet::Plain, u"a\r\nb"), std::nullopt);
    EXPECT_NE(CommandSetLimits::nameRefusal(CommandSet::CrLf, u"a\rb"), std::nullopt);
    EXPECT_NE(CommandSetLimits::nameRefusal(CommandSet::CrLf, u"a\nb"), std::nullopt);
    EXPECT_NE(CommandSetLimits::nameRefusal(CommandSet::OkPlus, u"\u0100"), std::nullopt);
}

// commandSetName and commandSetNamed undo each other for each set, while "auto" and upper-case
// "CRLF" name no set.
TEST(CommandSetCommands, NamesGoBothWays) {
    for (const CommandSet set : {CommandSet::Plain, CommandSet::CrLf, CommandSet::OkPlus})
        EXPECT_EQ(commandSetNamed(commandSetName(set)), set);
    EXPECT_EQ(commandSetNamed("auto"), std::nullopt);
    EXPECT_EQ(commandSetNamed("CRLF"), std::nullopt);
}

} // namespace
