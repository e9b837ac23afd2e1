// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The characters and breaks of each page of the answer box's text, summed so that
// "what comes before page k" and "which page holds character (or break) n" take a
// number of steps that grows with the logarithm of the number of pages: a Fenwick
// tree each. A changed page and a page added at the end cost as much; only pages
// put in or taken out in the middle (a page cut in two, pages joined) make it
// count everything again.
class PageIndex {
public:
    struct Counts {
        std::uint64_t characters = 0;
        std::uint64_t breaks = 0;
    };
    struct Found {
        std::size_t page;
        std::uint64_t before; // characters (or breaks) in the pages before it
    };

    std::size_t pages() const { return m_counts.size(); }
    const Counts& totals() const { return m_totals; }
    std::uint64_t charactersBefore(std::size_t page) const { return prefix(m_characters, page); }
    std::uint64_t breaksBefore(std::size_t page) const { return prefix(m_breaks, page); }
    // The page that holds character number `character` (below the total).
    Found pageOfCharacter(std::uint64_t character) const { return find(m_characters, character); }
    Found pageOfBreak(std::uint64_t breakNumber) const { return find(m_breaks, breakNumber); }

    void set(std::size_t page, Counts counts);
    void append(Counts counts);
    void rebuild(std::vector<Counts> counts);

    std::size_t bytesHeld() const;

private:
    using Tree = std::vector<std::uint64_t>; // 1-based; [0] unused
    static std::uint64_t prefix(const Tree& tree, std::size_t count);
    static void add(Tree& tree, std::size_t page, std::uint64_t delta);
    Found find(const Tree& tree, std::uint64_t number) const;

    std::vector<Counts> m_counts;
    Counts m_totals;
    Tree m_characters{0};
    Tree m_breaks{0};
};
