// SPDX-License-Identifier: GPL-3.0-or-later
#include "PageIndex.h"

#include <bit>
#include <utility>

namespace {

std::size_t lowestBit(std::size_t i) {
    return i & (~i + 1);
}

} // namespace

void PageIndex::set(std::size_t page, Counts counts) {
    Counts& known = m_counts[page];
    // Unsigned arithmetic wraps, and the tree's sums wrap back: a page that shrank
    // is a delta "below zero" that the sums still add up right.
    add(m_characters, page, counts.characters - known.characters);
    add(m_breaks, page, counts.breaks - known.breaks);
    m_totals.characters += counts.characters - known.characters;
    m_totals.breaks += counts.breaks - known.breaks;
    known = counts;
}

void PageIndex::append(Counts counts) {
    m_counts.push_back(counts);
    const std::size_t i = m_counts.size(); // its place in the trees
    // A node holds the sum of the pages (i - lowestBit(i), i].
    const std::size_t from = i - lowestBit(i);
    m_characters.push_back(counts.characters + prefix(m_characters, i - 1) -
                           prefix(m_characters, from));
    m_breaks.push_back(counts.breaks + prefix(m_breaks, i - 1) - prefix(m_breaks, from));
    m_totals.characters += counts.characters;
    m_totals.breaks += counts.breaks;
}

void PageIndex::rebuild(std::vector<Counts> counts) {
    m_counts = std::move(counts);
    m_totals = {};
    m_characters.assign(m_counts.size() + 1, 0);
    m_breaks.assign(m_counts.size() + 1, 0);
    for (std::size_t i = 1; i <= m_counts.size(); ++i) {
        m_characters[i] += m_counts[i - 1].characters;
        m_breaks[i] += m_counts[i - 1].breaks;
        m_totals.characters += m_counts[i - 1].characters;
        m_totals.breaks += m_counts[i - 1].breaks;
        const std::size_t parent = i + lowestBit(i);
        if (parent <= m_counts.size()) {
            m_characters[parent] += m_characters[i];
            m_breaks[parent] += m_breaks[i];
        }
    }
}

std::size_t PageIndex::bytesHeld() const {
    return m_counts.capacity() * sizeof(Counts) +
           (m_characters.capacity() + m_breaks.capacity()) * sizeof(std::uint64_t);
}

std::uint64_t PageIndex::prefix(const Tree& tree, std::size_t count) {
    std::uint64_t sum = 0;
    for (std::size_t i = count; i > 0; i -= lowestBit(i))
        sum += tree[i];
    return sum;
}

void PageIndex::add(Tree& tree, std::size_t page, std::uint64_t delta) {
    for (std::size_t i = page + 1; i < tree.size(); i += lowestBit(i))
        tree[i] += delta;
}

PageIndex::Found PageIndex::find(const Tree& tree, std::uint64_t number) const {
    // Walks down the tree to the last page whose sum through it is still at most
    // `number`: the page after it holds number `number`.
    std::size_t page = 0;
    std::uint64_t before = 0;
    for (std::size_t step = std::bit_floor(m_counts.size()); step > 0; step >>= 1) {
        if (page + step <= m_counts.size() && before + tree[page + step] <= number) {
            page += step;
            before += tree[page];
        }
    }
    return {page, before};
}
