// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string_view>

class AnswerText;

// The answer box's lines against a stream of one repeated pattern.

// Lines from `firstLine` on that are not each one run of the stream.
int linesNotARun(const AnswerText& text, std::uint64_t firstLine, std::string_view pattern);
// Whether the lines from `firstLine` on hold the stream from its start, in order.
bool holdsStreamFrom(const AnswerText& text, std::uint64_t firstLine, std::string_view pattern);
