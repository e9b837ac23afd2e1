// SPDX-License-Identifier: GPL-3.0-or-later
#include "LineText.h"

#include <gtest/gtest.h>

// All 256 byte values in order, byte n as code unit n, both ways; 0x00 and 0x80 to 0xFF must come
// through unchanged.
TEST(LineText, EveryByteValueSurvivesTheRoundTrip) {
    std::string bytes;
    std::u16string text;
    for (int value = 0; value < 256; ++value) {
        bytes.push_back(static_cast<char>(value));
        text.push_back(static_cast<char16_t>(value));
    }
    EXPECT_EQ(lineBytesToText(bytes), text);
    EXPECT_EQ(textToLineBytes(text), bytes);
}

TEST(LineText, CharactersMapToTheirLowEightBits) {
    EXPECT_EQ(lineBytesToText("\xE4"), u"\u00E4");
    EXPECT_EQ(textToLineBytes(u"\u00E4"), "\xE4");
    // Beyond U+00FF only the low eight bits go out; nothing is added.
    EXPECT_EQ(textToLineBytes(u"A\u20AC\u0141"), std::string("A\xAC\x41"));
    EXPECT_EQ(textToLineBytes(u""), "");
}

// Control bytes and bytes from 0x7F up become \xHH with two upper-case digits, while a backslash
// or quote in the data gets its own backslash, so a literal "\x41" stays distinct from the byte
// 0x41.
TEST(LineText, QuotedBytesShowExactlyWhichBytesArrived) {
    EXPECT_EQ(quotedLineBytes("AT+NAMEx y"), "\"AT+NAMEx y\"");
    EXPECT_EQ(quotedLineBytes(std::string("\r\n\0\x7F\xE4", 5)), "\"\\x0D\\x0A\\x00\\x7F\\xE4\"");
    EXPECT_EQ(quotedLineBytes("a\\x41\"b"), "\"a\\\\x41\\\"b\"");
    EXPECT_EQ(quotedLineBytes(""), "\"\"");
}
