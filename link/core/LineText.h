// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

// How text travels on the serial line. These two functions are the only place
// where text becomes bytes or bytes become text.

// Every UTF-16 code unit becomes one byte, its low eight bits; nothing is added.
std::string textToLineBytes(std::u16string_view text);

// Every byte becomes one character whose code is the byte's value (0..255).
std::u16string lineBytesToText(std::string_view bytes);
