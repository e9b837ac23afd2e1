// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <string_view>

// Text typed in a terminal, and text printed there, is UTF-8. A command text is
// UTF-16 (each code unit one byte on the line), so a terminal's text is decoded
// exactly, never repaired: a character beyond U+00FF stays itself, and the name
// check refuses it as it refuses it in the window, instead of its low byte going
// out unnoticed.

// The UTF-16 text of well-formed UTF-8; nothing for bytes that are not (a stray
// or missing continuation byte, an overlong form, a surrogate, beyond U+10FFFF).
std::optional<std::u16string> textFromUtf8(std::string_view utf8);

// UTF-8 of a text; a lone surrogate becomes U+FFFD.
std::string utf8FromText(std::u16string_view text);
