// SPDX-License-Identifier: GPL-3.0-or-later
#include "ShownText.h"

#include "TerminalText.h"

#include <cstdio>

namespace {

std::string hexEscape(const char* format, unsigned value) {
    char escaped[8];
    std::snprintf(escaped, sizeof escaped, format, value);
    return escaped;
}

} // namespace

std::string quotedLineText(std::u16string_view text) {
    std::string shown = "\"";
    for (const char16_t unit : text) {
        if (unit == u'"' || unit == u'\\') {
            shown += '\\';
            shown += static_cast<char>(unit);
        } else if (unit >= 0x20 && unit < 0x7F) {
            shown += static_cast<char>(unit);
        } else {
            shown += hexEscape("\\x%02X", unit & 0xFFu);
        }
    }
    return shown + "\"";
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
