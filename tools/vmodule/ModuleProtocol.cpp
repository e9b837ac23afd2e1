// SPDX-License-Identifier: GPL-3.0-or-later
#include "ModuleProtocol.h"

#include <charconv>

namespace ModuleProtocol {

std::string misframed(std::string_view bytes) {
    std::string out(bytes);
    for (char& c : out) {
        // High bit always set: the result can't spell an ASCII reply.
        const auto b = static_cast<unsigned char>(c);
        c = static_cast<char>(0x80 | ((b * 37u + 0x5Bu) & 0x7Fu));
    }
    return out;
}

std::optional<int> wholeNumber(std::string_view text) {
    int value = 0;
    if (text.empty() || text.front() < '0' || text.front() > '9')
        return std::nullopt;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

} // namespace ModuleProtocol
