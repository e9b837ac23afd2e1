// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

// Port names travel through the program as UTF-8; the system's own calls take and
// give UTF-16. Invalid input maps to U+FFFD rather than being dropped.
std::wstring toWide(std::string_view utf8);
std::string fromWide(std::wstring_view utf16);
