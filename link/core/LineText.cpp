// SPDX-License-Identifier: GPL-3.0-or-later
#include "LineText.h"

std::string textToLineBytes(std::u16string_view text) {
    std::string bytes;
    bytes.reserve(text.size());
    for (char16_t unit : text)
        bytes.push_back(static_cast<char>(static_cast<unsigned char>(unit & 0xFFu)));
    return bytes;
}

std::string quotedLineBytes(std::string_view bytes) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string shown = "\"";
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        // Backslash and quote are tested first because both are printable and would otherwise pass
        // through unescaped.
        if (c == '\\' || c == '"') {
            shown += '\\';
            shown += c;
        } else if (b >= 0x20 && b < 0x7F) {
            shown += c;
        } else {
            // A byte such as 0x0A shows as \x0A: the high nibble, then the low one, from the
            // table.
            shown += "\\x";
            shown += hex[b >> 4];
            shown += hex[b & 0xF];
        }
    }
    return shown + "\"";
}

std::u16string lineBytesToText(std::string_view bytes) {
    std::u16string text;
    text.reserve(bytes.size());
    for (char byte : bytes)
        text.push_back(static_cast<char16_t>(static_cast<unsigned char>(byte)));
    return text;
}
