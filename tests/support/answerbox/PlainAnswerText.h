// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The answer box's text as plainly as it can be held, for the tests and the fuzz
// target to check the real one against: one string, every break an LF, every
// edit a move of everything after it.
class PlainAnswerText {
public:
    void appendEntry(std::string_view bytes) {
        if (!m_text.empty())
            m_text += u'\n';
        std::u16string chunk;
        for (const char byte : bytes)
            chunk += static_cast<char16_t>(static_cast<unsigned char>(byte));
        m_text += withOneKindOfBreak(chunk);
    }
    void insert(std::size_t at, std::u16string_view text) {
        m_text.insert(std::min(at, m_text.size()), withOneKindOfBreak(std::u16string(text)));
    }
    void remove(std::size_t from, std::size_t count) {
        from = std::min(from, m_text.size());
        m_text.erase(from, std::min(count, m_text.size() - from));
    }
    const std::u16string& text() const { return m_text; }
    std::vector<std::size_t> lineStarts() const {
        std::vector<std::size_t> starts{0};
        for (std::size_t i = 0; i < m_text.size(); ++i)
            if (m_text[i] == u'\n')
                starts.push_back(i + 1);
        return starts;
    }

private:
    static std::u16string withOneKindOfBreak(std::u16string text) {
        for (std::size_t at = text.find(u"\r\n"); at != std::u16string::npos;
             at = text.find(u"\r\n", at))
            text.erase(at, 1);
        std::replace(text.begin(), text.end(), u'\r', u'\n');
        std::replace(text.begin(), text.end(), char16_t{0x2029}, u'\n');
        return text;
    }

    std::u16string m_text;
};
