// SPDX-License-Identifier: GPL-3.0-or-later
#include "TerminalText.h"

#include <gtest/gtest.h>

namespace {

TEST(TerminalText, DecodesWellFormedUtf8Exactly) {
    // The cases cover UTF-8 forms of one to four bytes, the U+00FF / U+0100 boundary and an
    // embedded NUL. U+1F600 becomes a surrogate pair in UTF-16.
    const struct {
        std::string utf8;
        std::u16string text;
    } cases[] = {
        {"", u""},
        {"Bench01", u"Bench01"},
        {"M\xC3\xBC"
         "ller",
         u"M\u00FCller"},
        {"\xC3\xBF", u"\u00FF"},
        {"\xC4\x80", u"\u0100"},
        {"\xE2\x82\xAC", u"\u20AC"},
        {"\xF0\x9F\x98\x80", u"\U0001F600"},
        {std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
    };
    // Both directions are checked for every pair, so on valid text decoding and encoding are exact
    // inverses.
    for (const auto& each : cases) {
        EXPECT_EQ(textFromUtf8(each.utf8), each.text) << each.utf8;
        EXPECT_EQ(utf8FromText(each.text), each.utf8) << each.utf8;
    }
}

TEST(TerminalText, RefusesWhatIsNotUtf8InsteadOfRepairingIt) {
    // A Latin-1 byte typed in a terminal of another encoding, stray and missing
    // continuation bytes, overlong forms, surrogates, beyond U+10FFFF.
    for (const std::string bad :
         {"\xFC", "\x80", "\xC3", "a\xC3z", "\xC0\x80", "\xC1\xBF", "\xE0\x80\x80", "\xED\xA0\x80",
          "\xF4\x90\x80\x80", "\xF8\x88\x80\x80\x80", "\xE2\x82"}) {
        // Every one of these yields nothing, rather than a partly decoded or repaired string.
        EXPECT_EQ(textFromUtf8(bad), std::nullopt) << testing::PrintToString(bad);
    }
}

TEST(TerminalText, ShowsALoneSurrogateAsTheReplacementCharacter) {
    // A high or a low surrogate with no partner is written as the three UTF-8 bytes of U+FFFD, and
    // the characters around it are kept.
    EXPECT_EQ(utf8FromText(std::u16string{char16_t(0xD800)}), "\xEF\xBF\xBD");
    EXPECT_EQ(utf8FromText(std::u16string{u'x', char16_t(0xDC00), u'y'}), "x\xEF\xBF\xBDy");
}

} // namespace
