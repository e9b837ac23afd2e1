// SPDX-License-Identifier: GPL-3.0-or-later
#include "StreamPattern.h"

// A char16_t is compared with the pattern byte read as unsigned, so U+00AC matches byte 0xAC, and
// m_at wraps after the last character back to the first.
bool StreamPattern::continuesWith(std::u16string_view text) {
    for (const char16_t c : text) {
        if (c != static_cast<unsigned char>(m_pattern[m_at]))
            return false;
        m_at = (m_at + 1) % m_pattern.size();
    }
    return true;
}

bool StreamPattern::isRun(std::u16string_view text) const {
    if (text.empty())
        return true;
    if (text.front() > 0x7f)
        return false;
    // Because the pattern's characters are distinct, the first character alone fixes where a run
    // starts; "yz01" starts at 'y', index 34, and continues through the wrap.
    const std::size_t start = m_pattern.find(static_cast<char>(text.front()));
    if (start == std::string_view::npos)
        return false;
    StreamPattern run(m_pattern);
    run.m_at = start;
    return run.continuesWith(text);
}

bool followsStreamPattern(std::u16string_view text, std::string_view pattern) {
    return StreamPattern(pattern).continuesWith(text);
}
