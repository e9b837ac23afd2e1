// SPDX-License-Identifier: GPL-3.0-or-later
#include "ShownText.h"

#include <gtest/gtest.h>

namespace {

TEST(ShownText, QuotedLineTextShowsEveryByteThatIsNotPlainAscii) {
    EXPECT_EQ(quotedLineText(u"OK"), "\"OK\"");
    EXPECT_EQ(quotedLineText(u""), "\"\"");
    // The explicit length of 7 keeps the NUL inside the string, and CR, LF, NUL, DEL and U+00E4
    // each come out as a two-digit hex escape.
    EXPECT_EQ(quotedLineText(std::u16string(u"OK\r\n\0\x7F\u00E4", 7)),
              "\"OK\\x0D\\x0A\\x00\\x7F\\xE4\"");
    // Quote and backslash get a backslash before them instead of a hex escape.
    EXPECT_EQ(quotedLineText(u"a\"b\\c"), "\"a\\\"b\\\\c\"");
}

TEST(ShownText, JsonStringsAreUtf8WithControlsEscaped) {
    EXPECT_EQ(jsonString(std::u16string(u"OK\r\n\u00FC\"\\", 7)),
              "\"OK\\u000D\\u000A\xC3\xBC\\\"\\\\\"");
    EXPECT_EQ(jsonString(std::string_view("/dev/pts/3")), "\"/dev/pts/3\"");
}

} // namespace
