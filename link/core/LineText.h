// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

// How text travels on the serial line. These two functions are the only place
// where text becomes bytes or bytes become text; the third shows bytes to a person.

// Every UTF-16 code unit becomes one byte, its low eight bits; nothing is added.
std::string textToLineBytes(std::u16string_view text);

// Every byte becomes one character whose code is the byte's value (0..255).
std::u16string lineBytesToText(std::string_view bytes);

// The bytes in double quotes: printable ASCII as it is, '"' and '\' escaped with a
// backslash, every other byte as \xNN (upper-case hex), so the exact bytes are
// visible and never reach a terminal as control characters.
std::string quotedLineBytes(std::string_view bytes);
