// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string_view>

// What a streaming module sends in the tests: distinct characters and no CR or LF,
// so every byte received is one character of the answer box and can be counted.
inline constexpr std::string_view kStreamPattern = "0123456789abcdefghijklmnopqrstuvwxyz";

// Follows received text against a stream that repeats one pattern of distinct
// characters: whether what arrived is the stream in order and unaltered.
class StreamPattern {
public:
    explicit StreamPattern(std::string_view pattern = kStreamPattern) : m_pattern(pattern) {}

    // True when `text` continues the stream exactly from where the text before left it.
    bool continuesWith(std::u16string_view text);
    // True when `text` is one unbroken run of the stream, starting anywhere in the
    // pattern (a chunk received while the stream went on).
    bool isRun(std::u16string_view text) const;

private:
    std::string_view m_pattern;
    std::size_t m_at = 0;
};

// True when `text` is the stream from its start, cut off anywhere: nothing lost,
// altered or reordered on the way.
bool followsStreamPattern(std::u16string_view text, std::string_view pattern = kStreamPattern);
