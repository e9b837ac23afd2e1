// SPDX-License-Identifier: GPL-3.0-or-later
#include "ShownText.h"

#include "LineText.h"
#include "TerminalText.h"

#include <cstdio>

namespace {

// Prints line text through LineText's byte quoting and makes JSON strings by escaping UTF-8 byte
// by byte. The UTF-16 overload converts to UTF-8 first.
std::string hexEscape(const char* format, unsigned value) {
    char escaped[8];
    std::snprintf(escaped, sizeof escaped, format, value);
    return escaped;
}

} // namespace

std::string quotedLineText(std::u16string_view text) {
    return quotedLineBytes(textToLineBytes(text));
}

std::string jsonString(std::string_view utf8) {
    std::string json = "\"";
    for (const char byte : utf8) {
        const auto code = static_cast<unsigned char>(byte);
        if (byte == '"' || byte == '\\') {
            json += '\\';
            json += byte;
        } else if (code < 0x20 || code == 0x7F) {
            json += hexEscape("\\u%04X", code);
        } else {
            json += byte;
        }
    }
    return json + "\"";
}

std::string jsonString(std::u16string_view text) {
    return jsonString(utf8FromText(text));
}
