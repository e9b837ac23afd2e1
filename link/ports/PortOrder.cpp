// SPDX-License-Identifier: GPL-3.0-or-later
#include "PortList.h"

#include <algorithm>

namespace {

unsigned char lowerAscii(unsigned char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

} // namespace

bool portNameBefore(const std::string& a, const std::string& b) {
    const auto lowerLess = [](unsigned char x, unsigned char y) {
        return lowerAscii(x) < lowerAscii(y);
    };
    // Case-folded comparison decides first; "COM10" vs "com2" is true here because '1' < '2' after
    // folding.
    if (std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), lowerLess))
        return true;
    if (std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end(), lowerLess))
        return false;
    // Only names that fold equal reach this; plain byte order then puts "COM1" before "com1".
    return a < b;
}

void sortPortNames(std::vector<std::string>& names) {
    std::sort(names.begin(), names.end(), portNameBefore);
}
