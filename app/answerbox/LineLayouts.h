// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QTextLayout>

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <unordered_map>

// The laid-out lines of a text box, a bounded number of them and of their
// characters: the lines in view and those recently used. Once full, making one
// more drops the least recently used, so memory stays the same however much text
// the box holds. A layout comes here laid out with its cache on, so it keeps
// its shaped glyphs and a line is shaped once for its layout and its paints.
class LineLayouts {
public:
    LineLayouts(std::size_t lines, std::size_t characters)
        : m_lines(lines), m_characters(characters) {}

    // The layout held for `line`, or nullptr; a hit counts as a use.
    QTextLayout* find(std::uint64_t line);
    // Holds a new layout for `line` (replacing one held) and returns it.
    QTextLayout& add(std::uint64_t line, std::unique_ptr<QTextLayout> layout);

    void forget(std::uint64_t line);
    // Forgets every line from `first` on: an edit there moved them.
    void forgetFrom(std::uint64_t first);
    void clear();
    std::size_t size() const { return m_byLine.size(); }

private:
    struct Held {
        std::unique_ptr<QTextLayout> layout;
        std::list<std::uint64_t>::iterator use;
    };
    void drop(std::unordered_map<std::uint64_t, Held>::iterator held);

    std::size_t m_lines;
    std::size_t m_characters;
    std::size_t m_charactersHeld = 0;
    std::list<std::uint64_t> m_uses; // most recently used first
    std::unordered_map<std::uint64_t, Held> m_byLine;
};
