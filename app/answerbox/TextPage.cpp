// SPDX-License-Identifier: GPL-3.0-or-later
#include "TextPage.h"

#include <algorithm>

namespace {

bool fitsLatin1(char16_t character) {
    return character <= 0xFF;
}

// Break positions within a page are stored in 16 bits.
auto position16(std::size_t position) {
    return static_cast<std::uint16_t>(position);
}

} // namespace

std::size_t TextPage::breaksBefore(std::size_t position) const {
    // lower_bound counts only the breaks strictly before `position`. A break sitting at `position`
    // is not counted.
    return static_cast<std::size_t>(std::lower_bound(m_breaks.begin(), m_breaks.end(), position) -
                                    m_breaks.begin());
}

void TextPage::reserve(std::size_t characters) {
    if (m_wide)
        m_wideChars.reserve(characters);
    else
        m_narrowChars.reserve(characters);
}

void TextPage::append(char16_t character) {
    // The break's place is taken before the character goes in, so it is the character's own
    // position.
    if (character == kBreak)
        m_breaks.push_back(position16(size()));
    if (!m_wide && !fitsLatin1(character))
        widen();
    if (m_wide)
        m_wideChars.push_back(character);
    else
        m_narrowChars.push_back(static_cast<char>(character));
}

void TextPage::appendWithoutBreaks(std::string_view latin1) {
    // The bytes are added with no break positions recorded. Each byte is widened through unsigned
    // char, so 0x80–0xFF become U+0080–U+00FF rather than negative values.
    if (m_wide)
        for (const char character : latin1)
            m_wideChars.push_back(static_cast<unsigned char>(character));
    else
        m_narrowChars.append(latin1);
}

void TextPage::insert(std::size_t position, std::u16string_view characters) {
    // One character above U+00FF is enough to widen the whole page.
    if (!m_wide && !std::all_of(characters.begin(), characters.end(), fitsLatin1))
        widen();
    if (m_wide) {
        m_wideChars.insert(position, characters);
    } else {
        std::string narrow(characters.size(), '\0');
        std::transform(characters.begin(), characters.end(), narrow.begin(),
                       [](char16_t character) { return static_cast<char>(character); });
        m_narrowChars.insert(position, narrow);
    }
    // Breaks at or after the insertion point shift by the inserted length. The new breaks go
    // between the earlier and later ones, so the list stays sorted. For example, breaks {3, 7}
    // with "x" plus a break inserted at 5 become {3, 6, 9}.
    const std::size_t first = breaksBefore(position);
    for (std::size_t i = first; i < m_breaks.size(); ++i)
        m_breaks[i] = position16(m_breaks[i] + characters.size());
    std::vector<std::uint16_t> added;
    for (std::size_t i = 0; i < characters.size(); ++i)
        if (characters[i] == kBreak)
            added.push_back(position16(position + i));
    m_breaks.insert(m_breaks.begin() + static_cast<std::ptrdiff_t>(first), added.begin(),
                    added.end());
}

void TextPage::erase(std::size_t from, std::size_t to) {
    if (m_wide)
        m_wideChars.erase(from, to - from);
    else
        m_narrowChars.erase(from, to - from);
    // Breaks in [from, to) are removed, and later breaks move down by the erased length.
    const auto first = m_breaks.begin() + static_cast<std::ptrdiff_t>(breaksBefore(from));
    const auto last = m_breaks.begin() + static_cast<std::ptrdiff_t>(breaksBefore(to));
    for (auto later = last; later != m_breaks.end(); ++later)
        *later = position16(*later - (to - from));
    m_breaks.erase(first, last);
    // The erase may have removed the last wide character, so the page goes back to one byte per
    // character if it can.
    if (m_wide)
        narrowIfLatin1();
}

std::u16string TextPage::takeFrom(std::size_t position) {
    std::u16string taken;
    copyTo(position, size(), taken);
    erase(position, size());
    return taken;
}

void TextPage::appendPage(const TextPage& next) {
    if (!m_wide && next.m_wide)
        widen();
    // The next page's break positions are moved up by this page's old length.
    const std::size_t start = size();
    if (m_wide) {
        next.copyTo(0, next.size(), m_wideChars);
    } else {
        m_narrowChars += next.m_narrowChars;
    }
    for (const std::uint16_t position : next.m_breaks)
        m_breaks.push_back(position16(start + position));
}

void TextPage::copyTo(std::size_t from, std::size_t to, std::u16string& out) const {
    if (m_wide) {
        out.append(m_wideChars, from, to - from);
    } else {
        for (std::size_t i = from; i < to; ++i)
            out.push_back(static_cast<unsigned char>(m_narrowChars[i]));
    }
}

void TextPage::shrink() {
    m_narrowChars.shrink_to_fit();
    m_wideChars.shrink_to_fit();
    m_breaks.shrink_to_fit();
}

std::size_t TextPage::bytesHeld() const {
    // What the page's own buffers have taken beyond the page object itself; a
    // string's short buffer lies inside the object.
    const auto heapOf = [](std::size_t capacity, std::size_t shortCapacity, std::size_t unit) {
        // The +1 counts the string's terminator. A capacity within the short buffer takes no heap
        // memory.
        return capacity > shortCapacity ? (capacity + 1) * unit : 0;
    };
    return sizeof(TextPage) +
           heapOf(m_narrowChars.capacity(), std::string().capacity(), sizeof(char)) +
           heapOf(m_wideChars.capacity(), std::u16string().capacity(), sizeof(char16_t)) +
           m_breaks.capacity() * sizeof(std::uint16_t);
}

void TextPage::widen() {
    // The wide buffer reserves the narrow buffer's capacity, so appends up to the reserved fill do
    // not reallocate.
    m_wideChars.reserve(std::max(m_narrowChars.capacity(), m_narrowChars.size()));
    for (const char character : m_narrowChars)
        m_wideChars.push_back(static_cast<unsigned char>(character));
    // Assigning a new string releases the narrow buffer's memory, which clear would keep.
    m_narrowChars = std::string();
    m_wide = true;
}

void TextPage::narrowIfLatin1() {
    if (!std::all_of(m_wideChars.begin(), m_wideChars.end(), fitsLatin1))
        return;
    // The page narrows only when every character fits in Latin-1, so the cast loses nothing.
    m_narrowChars.resize(m_wideChars.size());
    std::transform(m_wideChars.begin(), m_wideChars.end(), m_narrowChars.begin(),
                   [](char16_t character) { return static_cast<char>(character); });
    m_wideChars = std::u16string();
    m_wide = false;
}
