// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QTextLayout>

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <unordered_map>

// The laid-out lines of a text box, a bounded number of them: the lines in view
// and those recently used. Once full, making one more drops the least recently
// used, so memory stays the same however much text the box holds.
class LineLayouts {
public:
    explicit LineLayouts(std::size_t capacity) : m_capacity(capacity) {}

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
    std::size_t m_capacity;
    std::list<std::uint64_t> m_uses; // most recently used first
    std::unordered_map<std::uint64_t, Held> m_byLine;
};
