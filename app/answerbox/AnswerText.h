// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "PageIndex.h"
#include "TextPage.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The answer box's text: lines (paragraphs) separated by breaks. At this interface
// characters are UTF-16 code units, and a break counts as one character that reads
// as u'\n'. What the module sends is Latin-1, one byte a character, and is kept so;
// a character a user types outside Latin-1 is kept as typed, widening only the page
// it is in. Offsets are 64 bits, so the text may pass 4 GiB.
//
// The text sits in pages of a few thousand characters, each with its breaks' places,
// and an index of the characters and breaks before each page; so an edit moves at
// most one page's characters, and a line or an offset is found in a number of steps
// that grows with the logarithm of the number of pages, then within one page.
class AnswerText {
public:
    using Offset = std::uint64_t;

    // Pages are filled to `pageFill` characters (at most TextPage::kFillChars); the
    // tests make them small, to cut and join many.
    explicit AnswerText(std::size_t pageFill = TextPage::kFillChars);

    Offset size() const { return m_index.totals().characters; }
    // An empty text is one empty line.
    std::uint64_t lineCount() const { return m_index.totals().breaks + 1; }
    // Lines past the last are taken as the last.
    Offset lineStart(std::uint64_t line) const;
    // Without its break.
    Offset lineLength(std::uint64_t line) const;
    // The line that holds `offset` (a break belongs to the line it ends); offsets
    // from size() on are in the last line.
    std::uint64_t lineAt(Offset offset) const;
    // Offsets and counts past the end are cut to it.
    std::u16string text(Offset from, Offset count) const;
    std::u16string lineText(std::uint64_t line) const;

    // A received chunk as one new line after the last (into an empty text, the
    // first): CR LF, a lone CR and a lone LF each a break, every other byte the
    // character of its code, NUL included.
    void appendEntry(std::string_view bytes);
    // u'\n', u'\r', u"\r\n" and U+2029 are each one break.
    void insert(Offset at, std::u16string_view text);
    void remove(Offset from, Offset count);

    // The memory the text takes, its index included.
    std::size_t bytesHeld() const;

private:
    struct PagePlace {
        std::size_t page;
        std::size_t position;
    };
    // The page that holds `offset`, which lies before size().
    PagePlace placeOf(Offset offset) const;
    // The page an append goes to: the last one while it has room.
    TextPage& pageToAppendTo();
    void insertAsPages(std::size_t after, std::u16string_view characters);
    // Joins small neighbours around `page` after a removal.
    void joinSmallPages(std::size_t page);
    // Tells the index what changed: pages [first, last) in place; the last page
    // and the pages after the first `pagesBefore`; or anything.
    void reindex(std::size_t first, std::size_t last);
    void reindexAppended(std::size_t pagesBefore);
    void reindexAll();

    std::size_t m_pageFill;
    std::vector<TextPage> m_pages; // none is empty
    PageIndex m_index;
};
