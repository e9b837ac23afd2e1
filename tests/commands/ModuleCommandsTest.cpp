// SPDX-License-Identifier: GPL-3.0-or-later
#include "ModuleCommands.h"

#include <gtest/gtest.h>

namespace {

// One row of the PIN table: the text tried and whether isValidPin must accept it.
struct PinCase {
    std::u16string pin;
    bool accepted;
};

class PinCheck : public ::testing::TestWithParam<PinCase> {};

// An accepted PIN follows "AT+PIN" exactly as typed, leading zeros kept.
TEST_P(PinCheck, AcceptsOnlyPlainDigitsWithinInt32AndSendsThemAsTyped) {
    const PinCase& c = GetParam();
    EXPECT_EQ(ModuleCommands::isValidPin(c.pin), c.accepted);
    if (c.accepted) {
        EXPECT_EQ(ModuleCommands::setPin(c.pin), u"AT+PIN" + c.pin);
    }
}

// 2147483647 is the largest int32 and passes, while 2147483648 is refused; twenty characters with
// leading zeros pass, so the limit is on the value, not the digit count; spaces, signs, hex forms
// and non-ASCII digits are refused.
INSTANTIATE_TEST_SUITE_P(
    Table, PinCheck,
    ::testing::Values(PinCase{u"BTPIN", false}, PinCase{u"", false}, PinCase{u"0000", true},
                      PinCase{u"1234", true}, PinCase{u"2147483647", true},
                      PinCase{u"2147483648", false}, PinCase{u"12345678901", false},
                      PinCase{u"00000000002147483647", true}, PinCase{u" 1", false},
                      PinCase{u"1 ", false}, PinCase{u"+1", false}, PinCase{u"-1", false},
                      PinCase{u"$1F", false}, PinCase{u"0x1F", false}, PinCase{u"12a4", false},
                      PinCase{u"\u0663\u0664", false}, // Arabic-Indic digits
                      PinCase{u"\uFF11\uFF12", false}  // full-width digits
                      ));

TEST(NameCommand, IsTheNameUnchangedAfterThePrefix) {
    EXPECT_EQ(ModuleCommands::setName(u"BTNAME"), u"AT+NAMEBTNAME");
    // An empty name gives the bare prefix.
    EXPECT_EQ(ModuleCommands::setName(u""), u"AT+NAME");
    // Spaces and a trailing CR go through untrimmed.
    EXPECT_EQ(ModuleCommands::setName(u" my name \r"), u"AT+NAME my name \r");
}

TEST(NameCheck, AcceptsEveryCharacterThatFitsInOneByte) {
    // All 256 code units from 0 to 0xFF, NUL included; c reaches 0x100 to end the loop without
    // wrapping.
    std::u16string allLatin1;
    for (char16_t c = 0; c <= 0xFF; ++c)
        allLatin1.push_back(c);
    EXPECT_TRUE(ModuleCommands::isLatin1Name(allLatin1));
    EXPECT_TRUE(ModuleCommands::isLatin1Name(u""));
    EXPECT_TRUE(ModuleCommands::isLatin1Name(u"K\u00E4se"));
    EXPECT_FALSE(ModuleCommands::isLatin1Name(u"\u0141odz"));   // beyond U+00FF
    EXPECT_FALSE(ModuleCommands::isLatin1Name(u"ab\u0100"));    // first one beyond
    // The emoji is a surrogate pair whose units lie above 0xFF, so it is refused.
    EXPECT_FALSE(ModuleCommands::isLatin1Name(u"x\U0001F600")); // surrogate pair
}

// The argument is a position from 0 to 7, not a rate, and the code digit is that position plus
// one.
TEST(BaudCommand, CodeIsPositionPlusOneForTheEightModuleRates) {
    // The BAUD code table, position by position: "1200" .. "115200".
    const std::u16string expected[] = {u"AT+BAUD1", u"AT+BAUD2", u"AT+BAUD3", u"AT+BAUD4",
                                       u"AT+BAUD5", u"AT+BAUD6", u"AT+BAUD7", u"AT+BAUD8"};
    for (int position = 0; position < 8; ++position)
        EXPECT_EQ(ModuleCommands::setBaudRate(position), expected[position]) << position;
    // Neighbours of the range and both int extremes give nothing.
    for (const int outside : {-1, 8, 9, -2147483647 - 1, 2147483647})
        EXPECT_FALSE(ModuleCommands::setBaudRate(outside).has_value()) << outside;
}

TEST(ProbeCommand, IsTwoCharactersWithoutTerminator) {
    // No line end follows the two characters.
    EXPECT_EQ(ModuleCommands::probe(), u"AT");
}

TEST(ProbeCommand, OfTheOtherCommandSetEndsTheHeldLineThenSendsAtEndedByCrLf) {
    // The leading CR LF ends any partial line the module holds, so the AT starts on a line of its
    // own.
    EXPECT_EQ(ModuleCommands::lineEndProbe(), u"\r\nAT\r\n");
}

TEST(SentText, IsTheTextUnchangedThenTheLineEnd) {
    using ModuleCommands::LineEnd;
    // A CR, a space and U+00FF inside the text show that it is not altered.
    const std::u16string text = u"AT+UART?\r \u00FF";
    EXPECT_EQ(ModuleCommands::withLineEnd(text, LineEnd::None), text);
    EXPECT_EQ(ModuleCommands::withLineEnd(text, LineEnd::Cr), text + u"\r");
    EXPECT_EQ(ModuleCommands::withLineEnd(text, LineEnd::Lf), text + u"\n");
    EXPECT_EQ(ModuleCommands::withLineEnd(text, LineEnd::CrLf), text + u"\r\n");
    // Empty text gives just the line end.
    EXPECT_EQ(ModuleCommands::withLineEnd(u"", LineEnd::CrLf), u"\r\n");
}

} // namespace
