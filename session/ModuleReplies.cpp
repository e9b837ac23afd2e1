// SPDX-License-Identifier: GPL-3.0-or-later
#include "ModuleReplies.h"

#include "LatinDigits.h"

#include <vector>

namespace ModuleReplies {

namespace {

constexpr std::u16string_view kLineEnd = u"\r\n";

// Hands back the rest of `text` after `prefix`, or nothing when `text` does not start with it; an
// empty rest still counts as found, so "OK" after "OK" gives an empty view rather than nothing.
std::optional<std::u16string_view> after(std::u16string_view text, std::u16string_view prefix) {
    if (!text.starts_with(prefix))
        return std::nullopt;
    return text.substr(prefix.size());
}

// The lines of a reply that ends with CR LF, empty ones left out; nothing for a reply
// with bytes after its last line end.
std::optional<std::vector<std::u16string_view>> lines(std::u16string_view reply) {
    // Requiring the final CR LF means every find in the loop below meets a line end, so `end` is
    // never npos and each pass removes at least the two line-end characters.
    if (!reply.ends_with(kLineEnd))
        return std::nullopt;
    std::vector<std::u16string_view> found;
    while (!reply.empty()) {
        const std::size_t end = reply.find(kLineEnd);
        // Two line ends in a row give `end` 0 and no line, so "+NAME:x\r\n\r\nOK\r\n" yields just
        // the two lines "+NAME:x" and "OK".
        if (end > 0)
            found.push_back(reply.substr(0, end));
        reply.remove_prefix(end + kLineEnd.size());
    }
    return found;
}

// `lead`, then `middle`, then `tail`, appended in place: GCC 12 at -O3 takes the
// temporaries of `u"..." + std::u16string(middle)` for an overflowing copy and warns.
std::u16string framed(std::u16string_view lead, std::u16string_view middle,
                      std::u16string_view tail) {
    std::u16string text;
    text.reserve(lead.size() + middle.size() + tail.size());
    text.append(lead).append(middle).append(tail);
    return text;
}

std::u16string unquoted(std::u16string_view value) {
    // Quotes come off only as a pair at both ends; a lone quote, or a value of a single quote,
    // stays as it is.
    if (value.size() >= 2 && value.front() == u'"' && value.back() == u'"')
        value = value.substr(1, value.size() - 2);
    return std::u16string(value);
}

} // namespace

std::optional<int> plainRate(std::u16string_view reply) {
    const auto digits = after(reply, u"OK");
    // A bare "OK" hands an empty view to valueOfDigits, and its result is passed through
    // unchanged.
    return digits ? valueOfDigits(*digits) : std::nullopt;
}

std::optional<std::u16string> plainVersion(std::u16string_view reply) {
    const auto version = after(reply, u"OK");
    // A bare "OK" names no version, so it is refused here.
    if (!version || version->empty())
        return std::nullopt;
    return std::u16string(*version);
}

bool holdsLineEnd(std::u16string_view reply) {
    return reply.find(kLineEnd) != std::u16string_view::npos;
}

bool isCrLfOk(std::u16string_view reply) {
    return reply == u"OK\r\n";
}

bool isCrLfError(std::u16string_view reply, std::u16string_view code) {
    // The code is matched exactly as given, e.g. "1D" must be the whole reply "ERROR:(1D)\r\n".
    return reply == framed(u"ERROR:(", code, u")\r\n");
}

bool isCrLfError(std::u16string_view reply) {
    const std::optional<std::u16string_view> code = after(reply, u"ERROR:(");
    // The size check leaves at least one character for the code, and the first of ( ) CR LF must
    // be the closing parenthesis, so the code holds none of them: for "ERROR:(1D)\r\n" the rest
    // "1D)\r\n" has size 5 and its first such character at 2, which is 5 - 3.
    return code && code->size() > 3 && code->ends_with(u")\r\n") &&
           code->find_first_of(u"()\r\n") == code->size() - 3;
}

std::optional<std::u16string> crLfValue(std::u16string_view reply,
                                        const std::vector<std::u16string_view>& keys) {
    const auto found = lines(reply);
    // Exactly two non-empty lines, the second being "OK"; any other line count or an error reply
    // gives nothing.
    if (!found || found->size() != 2 || found->back() != u"OK")
        return std::nullopt;
    for (const std::u16string_view key : keys) {
        // Keys are tried in the given order and the first one that matches wins; key "NAME" looks
        // for the prefix "+NAME:".
        if (const auto value = after(found->front(), framed(u"+", key, u":")))
            return unquoted(*value);
    }
    return std::nullopt;
}

std::optional<std::u16string> okPlusSetValue(std::u16string_view reply) {
    const auto value = after(reply, u"OK+Set:");
    return value ? std::optional(std::u16string(*value)) : std::nullopt;
}

std::optional<std::u16string> okPlusValue(std::u16string_view reply, std::u16string_view key) {
    // "OK+Get:" is tried first and whatever `key` is, so `key` matters only for replies of the
    // "OK+<KEY>:" form.
    if (const auto value = after(reply, u"OK+Get:"))
        return std::u16string(*value);
    if (const auto value = after(reply, framed(u"OK+", key, u":")))
        return std::u16string(*value);
    return std::nullopt;
}

} // namespace ModuleReplies
