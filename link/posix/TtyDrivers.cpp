// SPDX-License-Identifier: GPL-3.0-or-later
#include "TtyDrivers.h"

#include <fstream>
#include <sstream>

std::string ttyDriverName(unsigned major, unsigned minor, const std::string& driverTable) {
    std::ifstream table(driverTable);
    for (std::string line; std::getline(table, line);) {
        std::istringstream fields(line);
        std::string name, node, minors;
        unsigned tableMajor = 0;
        // Lines with fewer than four fields, or of another major, are skipped.
        if (!(fields >> name >> node >> tableMajor >> minors) || tableMajor != major)
            continue;
        unsigned first = 0, last = 0;
        char dash = 0;
        std::istringstream range(minors);
        if (!(range >> first))
            continue;
        // A single minor such as "64" makes a range of one; "64-255" gives first 64 and last 255.
        last = (range >> dash >> last && dash == '-') ? last : first;
        if (first <= minor && minor <= last)
            return name;
    }
    // The first line whose range holds the minor wins; an unreadable table yields no lines, hence
    // an empty name.
    return {};
}
