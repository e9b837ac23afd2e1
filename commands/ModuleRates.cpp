// SPDX-License-Identifier: GPL-3.0-or-later
#include "ModuleRates.h"

#include <algorithm>

namespace ModuleRates {

std::optional<int> positionOf(int baud) {
    // Linear search over the eight rates; the index found is the position, so 9600 gives 3.
    const auto* found = std::find(kRates.begin(), kRates.end(), baud);
    if (found == kRates.end())
        return std::nullopt;
    return static_cast<int>(found - kRates.begin());
}

std::optional<int> rateOfCode(char code) {
    // Code '1' maps to index 0, so '4' gives 9600; '0' and '9' fall outside the range and give
    // nothing.
    if (code < '1' || code >= '1' + kCount)
        return std::nullopt;
    return kRates[static_cast<std::size_t>(code - '1')];
}

} // namespace ModuleRates
