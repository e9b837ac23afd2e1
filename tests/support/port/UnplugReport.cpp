// SPDX-License-Identifier: GPL-3.0-or-later
#include "UnplugReport.h"

#include <regex>

bool isUnplugReport(const std::string& error) {
#ifdef _WIN32
    // On Windows either call failing with any nonzero error number counts, as the driver picks the
    // number.
    static const std::regex report(
        "(ReadFile|ClearCommError) function failed \\(Error: [1-9][0-9]*\\)");
    return std::regex_match(error, report);
#else
    // On POSIX only error 5 from either call counts.
    return error == "ReadFile function failed (Error: 5)" ||
           error == "ClearCommError function failed (Error: 5)";
#endif
}
