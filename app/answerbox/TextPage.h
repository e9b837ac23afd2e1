// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// One page of the answer box's text: a run of characters, a line break held as
// u'\n'. While every character fits in Latin-1 the page keeps one byte each;
// the first wider one (only a user can type one) widens this page alone to 16 bits.
// Where its breaks are is kept beside the characters, so finding a line never
// reads the text. A page stays far below 65536 characters, so a position fits
// in 16 bits.
class TextPage {
public:
    static constexpr char16_t kBreak = u'\n';
    // A page is filled to this many characters; one that grows past twice that is
    // cut into pages of it.
    static constexpr std::size_t kFillChars = 16384;

    std::size_t size() const { return m_wide ? m_wideChars.size() : m_narrowChars.size(); }
    bool isWide() const { return m_wide; }
    char16_t at(std::size_t position) const {
        return m_wide ? m_wideChars[position]
                      : static_cast<char16_t>(static_cast<unsigned char>(m_narrowChars[position]));
    }
    // Positions of the breaks, in order.
    const std::vector<std::uint16_t>& breaks() const { return m_breaks; }
    // The breaks before `position`.
    std::size_t breaksBefore(std::size_t position) const;

    // Room for a page that text is appended to.
    void reserve(std::size_t characters);
    // Characters with their breaks already as kBreak.
    void append(char16_t character);
    // Latin-1 characters among which is no break.
    void appendWithoutBreaks(std::string_view latin1);
    void insert(std::size_t position, std::u16string_view characters);
    void erase(std::size_t from, std::size_t to);
    // Moves what follows `position` out of this page.
    std::u16string takeFrom(std::size_t position);
    void appendPage(const TextPage& next);
    void copyTo(std::size_t from, std::size_t to, std::u16string& out) const;
    // Gives back the spare room of a page that will not grow soon.
    void shrink();

    std::size_t bytesHeld() const;

private:
    void widen();
    // A wide page whose wide characters are all gone goes back to one byte each.
    void narrowIfLatin1();

    bool m_wide = false;
    std::string m_narrowChars;
    std::u16string m_wideChars;
    std::vector<std::uint16_t> m_breaks;
};
