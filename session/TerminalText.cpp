// SPDX-License-Identifier: GPL-3.0-or-later
#include "TerminalText.h"

#include <cstdint>

namespace {

// The length of a sequence from its first byte, 0 for a byte that can't start one.
std::size_t sequenceLength(unsigned char lead) {
    // A lead of 0xC0 or 0xC1 could only begin an overlong two-byte form, and one from 0xF5 up
    // would go beyond U+10FFFF, so these get 0, as do the continuation bytes 0x80 to 0xBF.
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0;
}

void appendUtf16(std::u16string& out, char32_t code) {
    if (code < 0x10000) {
        out.push_back(static_cast<char16_t>(code));
        return;
    }
    code -= 0x10000;
    // The top ten bits of the offset go into the high surrogate and the low ten into the low one:
    // U+1F600 leaves 0xF600, giving 0xD83D then 0xDE00.
    out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
}

void appendUtf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (code >> 6)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (code >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (code >> 18)));
        out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

bool isSurrogate(char32_t code) {
    return code >= 0xD800 && code <= 0xDFFF;
}

} // namespace

std::optional<std::u16string> textFromUtf8(std::string_view utf8) {
    // The smallest code point each sequence length may carry, indexed by length; E0 80 80 decodes
    // to 0, below 0x800, and is refused as overlong.
    static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    std::u16string text;
    for (std::size_t at = 0; at < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[at]);
        const std::size_t length = sequenceLength(lead);
        // A sequence cut off by the end of the input is refused, not read past.
        if (length == 0 || at + length > utf8.size())
            return std::nullopt;
        // The mask keeps only the lead byte's payload bits: 0x1F for length 2, 0x0F for 3, 0x07
        // for 4.
        char32_t code = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t i = 1; i < length; ++i) {
            const auto next = static_cast<unsigned char>(utf8[at + i]);
            if ((next & 0xC0) != 0x80)
                return std::nullopt;
            code = (code << 6) | (next & 0x3F);
        }
        if (code < kSmallest[length] || code > 0x10FFFF || isSurrogate(code))
            return std::nullopt;
        appendUtf16(text, code);
        at += length;
    }
    return text;
}

std::string utf8FromText(std::u16string_view text) {
    std::string out;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char16_t unit = text[at];
        // Only a high surrogate followed directly by a low one forms a pair; a high one at the end
        // or before anything else is lone.
        const bool pairStarts = unit >= 0xD800 && unit <= 0xDBFF && at + 1 < text.size() &&
                                text[at + 1] >= 0xDC00 && text[at + 1] <= 0xDFFF;
        if (pairStarts) {
            // This reverses the pairing in appendUtf16: 0xD83D, 0xDE00 gives 0x10000 + (0x3D <<
            // 10) + 0x200 = U+1F600.
            appendUtf8(out, 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (text[at + 1] - 0xDC00));
            ++at;
        } else {
            appendUtf8(out, isSurrogate(unit) ? char32_t(0xFFFD) : char32_t(unit));
        }
    }
    return out;
}
