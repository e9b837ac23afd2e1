// SPDX-License-Identifier: GPL-3.0-or-later
// The answer box's text under random edits, checked after every one against a
// plain string that holds the same text: its characters, its lines and the lookups
// between offsets and lines. The edits are large enough to cut, join and widen
// pages, and seeded, so a failure comes back with the same seed.
#include "AnswerText.h"
#include "PlainAnswerText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

class RandomEdits {
public:
    explicit RandomEdits(unsigned seed) : m_random(seed) {}

    std::size_t upTo(std::size_t most) {
        return std::uniform_int_distribution<std::size_t>(0, most)(m_random);
    }
    // Mostly Latin-1 with breaks of every kind; now and then a character only a
    // user can type, or a burst long enough to fill pages.
    std::u16string typed() {
        static const std::u16string kinds[] = {
            u"a",      u"\r\n",   u"\r",     u"\n",
            u"\u2029", u"\u00ff", u"\u20ac", std::u16string(1, u'\0'),
            u"\u00a0"};
        const std::size_t length = upTo(20) == 0 ? upTo(40000) : upTo(12);
        std::u16string text;
        while (text.size() < length) {
            const std::size_t kind = upTo(30);
            text += kind < std::size(kinds) ? kinds[kind]
                                            : std::u16string(1, static_cast<char16_t>(upTo(0xFF)));
        }
        return text;
    }
    std::string received() {
        std::string bytes;
        const std::size_t length = upTo(10) == 0 ? upTo(20000) : upTo(120);
        for (std::size_t i = 0; i < length; ++i)
            bytes += static_cast<char>(upTo(8) == 0 ? "\r\n"[upTo(1)] : upTo(0xFF));
        return bytes;
    }

private:
    std::mt19937_64 m_random;
};

void expectSame(const AnswerText& text, const PlainAnswerText& model, RandomEdits& random) {
    const std::u16string& plain = model.text();
    ASSERT_EQ(text.size(), plain.size());
    const std::vector<std::size_t> starts = model.lineStarts();
    ASSERT_EQ(text.lineCount(), starts.size());
    for (int probe = 0; probe < 20; ++probe) {
        const std::size_t line = random.upTo(starts.size() - 1);
        const std::size_t end = line + 1 < starts.size() ? starts[line + 1] - 1 : plain.size();
        ASSERT_EQ(text.lineStart(line), starts[line]) << "line " << line;
        ASSERT_EQ(text.lineLength(line), end - starts[line]) << "line " << line;
        ASSERT_TRUE(text.lineText(line) == plain.substr(starts[line], end - starts[line]));

        const std::size_t offset = random.upTo(plain.size());
        const auto holding = std::upper_bound(starts.begin(), starts.end(), offset) - 1;
        ASSERT_EQ(text.lineAt(offset), static_cast<std::size_t>(holding - starts.begin()))
            << "offset " << offset;
        const std::size_t count = random.upTo(3) == 0 ? plain.size() : random.upTo(200);
        ASSERT_TRUE(text.text(offset, count) == plain.substr(offset, count));
    }
}

TEST(AnswerTextTest, RandomEditsLeaveTheSameTextLinesAndLookupsAsAPlainString) {
    // Pages of the program's size, and tiny ones that nearly every edit cuts or joins.
    for (const auto& [seed, pageFill] : {std::pair{1u, TextPage::kFillChars},
                                         {2u, TextPage::kFillChars},
                                         {3u, std::size_t{7}},
                                         {4u, std::size_t{1}}}) {
        SCOPED_TRACE("seed " + std::to_string(seed) + ", pages of " + std::to_string(pageFill));
        RandomEdits random(seed);
        AnswerText text(pageFill);
        PlainAnswerText model;
        for (int edit = 0; edit < 600; ++edit) {
            const std::size_t size = model.text().size();
            switch (random.upTo(5)) {
            case 0:
            case 1: {
                const std::string bytes = random.received();
                text.appendEntry(bytes);
                model.appendEntry(bytes);
                break;
            }
            case 2:
            case 3: {
                // Past the end now and then: taken as the end.
                const std::size_t at = random.upTo(size + 2);
                const std::u16string typed = random.typed();
                text.insert(at, typed);
                model.insert(at, typed);
                break;
            }
            default: {
                const std::size_t from = random.upTo(size + 2);
                const std::size_t count = random.upTo(4) == 0 ? random.upTo(size) : random.upTo(30);
                text.remove(from, count);
                model.remove(from, count);
                break;
            }
            }
            ASSERT_NO_FATAL_FAILURE(expectSame(text, model, random)) << "after edit " << edit;
        }
        ASSERT_TRUE(text.text(0, text.size()) == model.text());
        text.remove(0, text.size());
        EXPECT_EQ(text.size(), 0u);
        EXPECT_EQ(text.lineCount(), 1u);
        EXPECT_TRUE(text.lineText(0).empty());
    }
}

TEST(AnswerTextTest, ReceivedTextTakesAboutOneBytePerCharacterAndTypedWideCharactersStay) {
    AnswerText text;
    const std::string chunk(110, 'x');
    while (text.size() < (8u << 20))
        text.appendEntry(chunk);
    const double perCharacter = static_cast<double>(text.bytesHeld()) / text.size();
    EXPECT_LT(perCharacter, 1.1);

    // A euro sign typed into the middle widens its page only, and reads back as typed.
    const AnswerText::Offset middle = text.lineStart(text.lineCount() / 2);
    text.insert(middle, u"\u20ac");
    EXPECT_EQ(text.text(middle, 2), u"\u20acx");
    EXPECT_LT(static_cast<double>(text.bytesHeld()) / text.size(), 1.1);
    text.remove(middle, 1);
    EXPECT_EQ(text.text(middle, 1), u"x");
}

// Holds 4 GiB for a while, more than a shared test machine should give one test:
// run it by hand with --gtest_also_run_disabled_tests.
TEST(AnswerTextTest, DISABLED_OffsetsPastFourGibibytesAreCountedWithoutWrapping) {
    AnswerText text;
    // Lines of a full page each, so that each page ends with a break.
    const std::string page(TextPage::kFillChars - 1, 'y');
    const std::uint64_t lines = ((std::uint64_t{4} << 30) / TextPage::kFillChars) + 2;
    for (std::uint64_t line = 0; line < lines; ++line)
        text.appendEntry(page);
    const AnswerText::Offset last = text.lineStart(lines - 1);
    EXPECT_EQ(last, (lines - 1) * TextPage::kFillChars);
    EXPECT_GT(last, std::uint64_t{1} << 32);
    EXPECT_EQ(text.lineAt(last + 5), lines - 1);
    EXPECT_EQ(text.text(last - 1, 2), u"\ny");
}

} // namespace
