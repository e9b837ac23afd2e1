// SPDX-License-Identifier: GPL-3.0-or-later
#include "HeldLine.h"

std::vector<std::string> HeldLine::take(std::string_view bytes) {
    m_held += bytes;
    std::vector<std::string> lines;
    std::size_t start = 0;
    // Each search resumes just past the last CR LF found: held "AT\r\nAT+NA" gives "AT\r\n" and
    // keeps "AT+NA".
    for (std::size_t end = m_held.find("\r\n"); end != std::string::npos;
         end = m_held.find("\r\n", start)) {
        lines.push_back(m_held.substr(start, end + 2 - start));
        start = end + 2;
    }
    // Only completed lines are dropped, so a lone trailing CR stays held and still meets its LF in
    // the next call.
    m_held.erase(0, start);
    return lines;
}
