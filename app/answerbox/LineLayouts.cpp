// SPDX-License-Identifier: GPL-3.0-or-later
#include "LineLayouts.h"

QTextLayout* LineLayouts::find(std::uint64_t line) {
    const auto held = m_byLine.find(line);
    if (held == m_byLine.end())
        return nullptr;
    // splice moves the line's node to the front of the use list without copying it. This keeps the
    // iterator stored in Held valid, and a hit costs constant time.
    m_uses.splice(m_uses.begin(), m_uses, held->second.use);
    return held->second.layout.get();
}

QTextLayout& LineLayouts::add(std::uint64_t line, std::unique_ptr<QTextLayout> layout) {
    // A layout already held for this line is dropped first, so its characters are not counted
    // twice.
    forget(line);
    const std::size_t characters = static_cast<std::size_t>(layout->text().size());
    // The least recently used layouts are evicted until both the line limit and the character
    // limit have room. The loop stops when nothing is held, so one layout larger than the
    // character budget is still kept.
    while (!m_byLine.empty() &&
           (m_byLine.size() >= m_lines || m_charactersHeld + characters > m_characters))
        drop(m_byLine.find(m_uses.back()));
    m_uses.push_front(line);
    m_charactersHeld += characters;
    QTextLayout& added = *layout;
    m_byLine.emplace(line, Held{std::move(layout), m_uses.begin()});
    return added;
}

void LineLayouts::drop(std::unordered_map<std::uint64_t, Held>::iterator held) {
    // The amount subtracted is the same text size that add counted for this layout.
    m_charactersHeld -= static_cast<std::size_t>(held->second.layout->text().size());
    m_uses.erase(held->second.use);
    m_byLine.erase(held);
}

void LineLayouts::forget(std::uint64_t line) {
    const auto held = m_byLine.find(line);
    if (held != m_byLine.end())
        drop(held);
}

void LineLayouts::forgetFrom(std::uint64_t first) {
    for (auto held = m_byLine.begin(); held != m_byLine.end();) {
        // The next iterator is taken before drop, because erasing `held` makes that iterator
        // invalid.
        const auto next = std::next(held);
        if (held->first >= first)
            drop(held);
        held = next;
    }
}

void LineLayouts::clear() {
    m_byLine.clear();
    m_uses.clear();
    m_charactersHeld = 0;
}
