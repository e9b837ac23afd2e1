// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What each command set answers, read exactly: a reply of another form is nothing
// here, and the caller shows it as received. Replies are line text, one character
// per byte.
namespace ModuleReplies {

// This program's own set: "OK<rate>" to AT+BAUDn; the rate it names.
std::optional<int> plainRate(std::u16string_view reply);
// "OK<version>" to AT+VERSION: the version.
std::optional<std::u16string> plainVersion(std::u16string_view reply);

// The CR LF set: its lines end with CR LF.
bool holdsLineEnd(std::u16string_view reply);
// Exactly "OK" CR LF: a setting done.
bool isCrLfOk(std::u16string_view reply);
// Exactly "ERROR:(<code>)" CR LF, the code as the module writes it (hex, "1D").
bool isCrLfError(std::u16string_view reply, std::u16string_view code);
// Exactly "ERROR:(<any code>)" CR LF.
bool isCrLfError(std::u16string_view reply);
// A query's answer: one line "+<KEY>:<value>" with one of `keys`, then "OK" (empty
// lines between are let pass); the value, quotes around it taken off.
std::optional<std::u16string> crLfValue(std::u16string_view reply,
                                        const std::vector<std::u16string_view>& keys);

// The "OK+" set: "OK+Set:<value>" to a setting.
std::optional<std::u16string> okPlusSetValue(std::u16string_view reply);
// A query's answer, "OK+Get:<value>" or "OK+<KEY>:<value>", as firmware differ.
std::optional<std::u16string> okPlusValue(std::u16string_view reply, std::u16string_view key);

} // namespace ModuleReplies
