// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

// How line text (one character per byte, U+0000..U+00FF) is printed.

// Its bytes on the line, shown by quotedLineBytes (LineText.h): in double quotes,
// printable ASCII as it is, '"' and '\' escaped, every other byte as \xNN.
std::string quotedLineText(std::u16string_view text);

// A JSON string (quotes included) of any text, as UTF-8; control characters as \u00NN.
std::string jsonString(std::u16string_view text);
std::string jsonString(std::string_view utf8);
