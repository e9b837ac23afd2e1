// SPDX-License-Identifier: GPL-3.0-or-later
#include "AnswerText.h"

#include <algorithm>
#include <iterator>

namespace {

// U+2029 PARAGRAPH SEPARATOR is treated as a line break here, the same way CR and LF are.
constexpr char16_t kParagraphSeparator = 0x2029;

// The characters with every kind of line break made the one the pages hold.
std::u16string withBreaksAsOne(std::u16string_view text) {
    std::u16string characters;
    characters.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t character = text[i];
        if (character == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            continue; // the LF that follows is this break
        const bool isBreak =
            character == u'\r' || character == u'\n' || character == kParagraphSeparator;
        characters.push_back(isBreak ? TextPage::kBreak : character);
    }
    return characters;
}

} // namespace

// The page fill is clamped to at least 1, so every append step in appendEntry takes at least one
// byte and its loop always moves on.
AnswerText::AnswerText(std::size_t pageFill)
    : m_pageFill(std::clamp<std::size_t>(pageFill, 1, TextPage::kFillChars)) {}

AnswerText::Offset AnswerText::lineStart(std::uint64_t line) const {
    if (line == 0)
        return 0;
    // The line starts after break number line - 1.
    const std::uint64_t breakNumber = std::min(line, lineCount() - 1) - 1;
    const PageIndex::Found found = m_index.pageOfBreak(breakNumber);
    return m_index.charactersBefore(found.page) +
           m_pages[found.page].breaks()[static_cast<std::size_t>(breakNumber - found.before)] + 1;
}

AnswerText::Offset AnswerText::lineLength(std::uint64_t line) const {
    line = std::min(line, lineCount() - 1);
    // A line other than the last ends where its break sits, which is one character before the next
    // line starts. The last line has no break and runs to size().
    const Offset end = line + 1 < lineCount() ? lineStart(line + 1) - 1 : size();
    return end - lineStart(line);
}

std::uint64_t AnswerText::lineAt(Offset offset) const {
    if (offset >= size())
        return lineCount() - 1;
    const PagePlace place = placeOf(offset);
    // TextPage::breaksBefore counts only the breaks before `position`. So an offset that lands on
    // a break still gets the number of the line that break ends.
    return m_index.breaksBefore(place.page) + m_pages[place.page].breaksBefore(place.position);
}

std::u16string AnswerText::text(Offset from, Offset count) const {
    from = std::min(from, size());
    count = std::min(count, size() - from);
    std::u16string out;
    out.reserve(static_cast<std::size_t>(count));
    if (count == 0)
        return out;
    // Because count > 0, `from` is below size() at this point, which placeOf needs. Each pass
    // copies up to the end of one page, then carries on from position 0 of the next page.
    PagePlace place = placeOf(from);
    for (Offset left = count; left > 0; ++place.page, place.position = 0) {
        const TextPage& page = m_pages[place.page];
        const std::size_t end =
            static_cast<std::size_t>(std::min<Offset>(page.size(), place.position + left));
        page.copyTo(place.position, end, out);
        left -= end - place.position;
    }
    return out;
}

std::u16string AnswerText::lineText(std::uint64_t line) const {
    return text(lineStart(line), lineLength(line));
}

void AnswerText::appendEntry(std::string_view bytes) {
    const std::size_t pagesBefore = m_pages.size();
    // A text that already holds something gets a break first, so the entry starts a new line. An
    // empty text takes the entry as its first line.
    if (size() > 0)
        pageToAppendTo().append(TextPage::kBreak);
    // Runs without CR or LF go in whole; each CR LF, CR or LF is one break. The next
    // CR and the next LF are each looked for once, so a run of one never makes the
    // search for the other go over the same bytes again.
    std::size_t nextCr = bytes.find('\r');
    std::size_t nextLf = bytes.find('\n');
    std::size_t i = 0;
    while (i < bytes.size()) {
        // Worked case: "ab\r\ncd" gives nextCr 2 and nextLf 3. The first run "ab" goes in, and CR
        // LF moves i to 4 and adds one break. Both searches then restart from 4 and find nothing,
        // and "cd" goes in as the last run.
        const std::size_t runEnd = std::min({nextCr, nextLf, bytes.size()});
        while (i < runEnd) {
            TextPage& page = pageToAppendTo();
            // pageToAppendTo always returns a page below the fill, so `take` is at least 1. A run
            // longer than a page's room is spread over fresh pages.
            const std::size_t take = std::min(m_pageFill - page.size(), runEnd - i);
            page.appendWithoutBreaks(bytes.substr(i, take));
            i += take;
        }
        if (i == bytes.size())
            break;
        // At the last byte, the two-byte compare sees only one byte, does not match, and so counts
        // one byte.
        i += bytes.compare(i, 2, "\r\n") == 0 ? 2 : 1;
        pageToAppendTo().append(TextPage::kBreak);
        if (nextCr < i)
            nextCr = bytes.find('\r', i);
        if (nextLf < i)
            nextLf = bytes.find('\n', i);
    }
    // Only the last page that already existed may have grown. The pages after it are new, so
    // reindexAppended can update the index without counting everything again.
    reindexAppended(pagesBefore);
}

void AnswerText::insert(Offset at, std::u16string_view text) {
    if (text.empty())
        return;
    at = std::min(at, size());
    const std::u16string characters = withBreaksAsOne(text);
    // At the end of the text, characters are added one at a time through pageToAppendTo. This
    // fills pages the same way appendEntry does, rather than growing a single page.
    if (at == size()) {
        const std::size_t pagesBefore = m_pages.size();
        for (const char16_t character : characters)
            pageToAppendTo().append(character);
        reindexAppended(pagesBefore);
        return;
    }
    const PagePlace place = placeOf(at);
    TextPage& page = m_pages[place.page];
    // A page may grow past the fill, up to twice it, before the text is cut into new pages.
    if (page.size() + characters.size() <= 2 * m_pageFill) {
        page.insert(place.position, characters);
        reindex(place.page, place.page + 1);
    } else {
        // Too much for one page: what follows the place moves, after the new text,
        // into pages of their own.
        const std::u16string rest = characters + page.takeFrom(place.position);
        // If the insertion point was position 0, taking the rest leaves the page empty. Because no
        // page may stay empty, the empty page is replaced by the new pages.
        if (page.size() == 0) {
            m_pages.erase(m_pages.begin() + static_cast<std::ptrdiff_t>(place.page));
            insertAsPages(place.page, rest);
        } else {
            page.shrink();
            insertAsPages(place.page + 1, rest);
        }
        // Pages were put in the middle of the list, so every index entry after them has shifted;
        // only a full rebuild can fix that.
        reindexAll();
    }
}

void AnswerText::remove(Offset from, Offset count) {
    from = std::min(from, size());
    count = std::min(count, size() - from);
    if (count == 0)
        return;
    const PagePlace place = placeOf(from);
    const std::size_t pagesBefore = m_pages.size();
    std::size_t page = place.page;
    std::size_t position = place.position;
    // The loop walks from the start page onward. A page wholly inside the range is emptied, and a
    // page cut only partly is erased within itself. When the loop ends, `page` is one past the
    // last page it touched.
    for (Offset left = count; left > 0; ++page, position = 0) {
        TextPage& current = m_pages[page];
        const std::size_t end =
            static_cast<std::size_t>(std::min<Offset>(current.size(), position + left));
        left -= end - position;
        if (position == 0 && end == current.size())
            current = TextPage(); // wholly removed: dropped below
        else
            current.erase(position, end);
    }
    const auto first = m_pages.begin() + static_cast<std::ptrdiff_t>(place.page);
    const auto last = m_pages.begin() + static_cast<std::ptrdiff_t>(page);
    // Only the pages the loop touched can be empty, so the search is limited to that span.
    m_pages.erase(std::remove_if(first, last, [](const TextPage& p) { return p.size() == 0; }),
                  last);
    // After the erase, place.page may be past the end if the tail pages were all dropped. It is
    // clamped so joinSmallPages still sees the page before it.
    joinSmallPages(std::min(place.page, m_pages.size()));
    // The same page count means nothing was dropped or joined. In that case only the pages the
    // loop changed need new counts.
    if (m_pages.size() == pagesBefore)
        reindex(place.page, page);
    else
        reindexAll();
}

std::size_t AnswerText::bytesHeld() const {
    // Each page's bytesHeld already counts sizeof(TextPage) for its own slot. Here only the
    // vector's unused slots are added, so no slot is counted twice.
    std::size_t bytes = sizeof(*this) + (m_pages.capacity() - m_pages.size()) * sizeof(TextPage) +
                        m_index.bytesHeld();
    for (const TextPage& page : m_pages)
        bytes += page.bytesHeld();
    return bytes;
}

AnswerText::PagePlace AnswerText::placeOf(Offset offset) const {
    const PageIndex::Found found = m_index.pageOfCharacter(offset);
    return {found.page, static_cast<std::size_t>(offset - found.before)};
}

TextPage& AnswerText::pageToAppendTo() {
    // Before a new page is started, the full page is shrunk to release its spare reserve. The new
    // page reserves the whole fill up front, so appends into it do not reallocate.
    if (m_pages.empty() || m_pages.back().size() >= m_pageFill) {
        if (!m_pages.empty())
            m_pages.back().shrink();
        m_pages.emplace_back().reserve(m_pageFill);
    }
    return m_pages.back();
}

void AnswerText::insertAsPages(std::size_t before, std::u16string_view characters) {
    std::vector<TextPage> pages;
    // The characters are cut into pages of the fill. For example, 10 characters with a fill of 4
    // become pages of 4, 4 and 2.
    for (std::size_t start = 0; start < characters.size(); start += m_pageFill) {
        TextPage& page = pages.emplace_back();
        page.insert(0, characters.substr(start, m_pageFill));
        page.shrink();
    }
    m_pages.insert(m_pages.begin() + static_cast<std::ptrdiff_t>(before),
                   std::make_move_iterator(pages.begin()), std::make_move_iterator(pages.end()));
}

void AnswerText::joinSmallPages(std::size_t page) {
    // A page that a removal left small joins the page after it, and the page before
    // takes it in turn, as long as the two fit one page: many removals never leave
    // many tiny pages.
    const auto joinWithNext = [this](std::size_t first) {
        // The two pages are left apart if there is no next page or if together they would pass the
        // fill.
        if (first + 1 >= m_pages.size() ||
            m_pages[first].size() + m_pages[first + 1].size() > m_pageFill)
            return;
        m_pages[first].appendPage(m_pages[first + 1]);
        m_pages[first].shrink();
        m_pages.erase(m_pages.begin() + static_cast<std::ptrdiff_t>(first) + 1);
    };
    if (page < m_pages.size())
        joinWithNext(page);
    // The page before is tried after the page itself. If the first join happened, the page before
    // now meets the combined page.
    if (page > 0)
        joinWithNext(page - 1);
}

namespace {

PageIndex::Counts countsOf(const TextPage& page) {
    return {page.size(), page.breaks().size()};
}

} // namespace

void AnswerText::reindex(std::size_t first, std::size_t last) {
    for (std::size_t page = first; page < last; ++page)
        m_index.set(page, countsOf(m_pages[page]));
}

void AnswerText::reindexAppended(std::size_t pagesBefore) {
    // The old last page may have gained characters from an append, so its counts are set again.
    // Every page after it is new and is appended to the index.
    if (pagesBefore > 0)
        reindex(pagesBefore - 1, pagesBefore);
    for (std::size_t page = pagesBefore; page < m_pages.size(); ++page)
        m_index.append(countsOf(m_pages[page]));
}

void AnswerText::reindexAll() {
    std::vector<PageIndex::Counts> counts;
    counts.reserve(m_pages.size());
    for (const TextPage& page : m_pages)
        counts.push_back(countsOf(page));
    m_index.rebuild(std::move(counts));
}
