// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

// Bytes as two lower-case hex digits each, so that any byte value crosses the
// line-based remote-module protocol unaltered. "-" stands for no bytes.
inline std::string toHex(std::string_view bytes) {
    if (bytes.empty())
        return "-";
    constexpr char digits[] = "0123456789abcdef";
    std::string hex;
    for (const char c : bytes) {
        const auto value = static_cast<unsigned char>(c);
        hex.push_back(digits[value >> 4]);
        hex.push_back(digits[value & 0xF]);
    }
    return hex;
}

inline std::string fromHex(std::string_view hex) {
    if (hex == "-")
        return {};
    const auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        throw std::invalid_argument("not a hex digit");
    };
    if (hex.size() % 2 != 0)
        throw std::invalid_argument("odd number of hex digits");
    std::string bytes;
    for (std::size_t i = 0; i < hex.size(); i += 2)
        bytes.push_back(static_cast<char>(digit(hex[i]) * 16 + digit(hex[i + 1])));
    return bytes;
}
