// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string_view>

// Follows received text against a stream that repeats one pattern of distinct
// characters: whether what arrived is the stream in order and unaltered.
class StreamPattern {
public:
    explicit StreamPattern(std::string_view pattern) : m_pattern(pattern) {}

    // True when `text` continues the stream exactly from where the text before left it.
    bool continuesWith(std::u16string_view text);
    // True when `text` is one unbroken run of the stream, starting anywhere in the
    // pattern (a chunk received while the stream went on).
    bool isRun(std::u16string_view text) const;

private:
    std::string_view m_pattern;
    std::size_t m_at = 0;
};
