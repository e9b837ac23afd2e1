// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <vector>

// What an edit and a lookup cost in the answer box's text as it grows: for each
// size, the text is filled with 110-byte entries, then typed into at its end and
// in its middle. Prints microseconds per operation.
void printEditCost(const std::vector<std::size_t>& megabytes);
