// SPDX-License-Identifier: GPL-3.0-or-later
#include "HeldLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One scenario: its chunks are fed in order to a single HeldLine, as bytes would come in from a
// port.
struct HeldLineCase {
    const char* what;
    std::vector<std::string> chunks;
    std::vector<std::string> lines; // every line the chunks completed, in order
    std::string held;               // what waits for its CR LF afterwards
};

// Only CR directly followed by LF ends a line, even when the two arrive in different chunks. A
// lone CR, a lone LF, or LF then CR stay held, and an empty chunk yields nothing.
const HeldLineCase kCases[] = {
    {"no line end: held", {"AT"}, {}, "AT"},
    {"a line ended at once", {"AT\r\n"}, {"AT\r\n"}, ""},
    {"bytes without a line end start the next line", {"AT", "AT\r\n"}, {"ATAT\r\n"}, ""},
    {"a lone CR LF ends the held line", {"AT", "\r\nAT\r\n"}, {"AT\r\n", "AT\r\n"}, ""},
    {"CR and LF in separate chunks", {"AT\r", "\n"}, {"AT\r\n"}, ""},
    {"a lone CR or LF is no line end", {"AT\r", "AT\n", "AT"}, {}, "AT\rAT\nAT"},
    {"LF CR is no line end", {"AT\n\r"}, {}, "AT\n\r"},
    {"an empty line is a line", {"\r\n"}, {"\r\n"}, ""},
    {"several lines, the rest held",
     {"AT+NAME=x\r\nAT+VERSION?\r\nAT+P"},
     {"AT+NAME=x\r\n", "AT+VERSION?\r\n"},
     "AT+P"},
    {"no bytes", {""}, {}, ""},
};

TEST(HeldLine, HoldsBytesUntilACrLfEndsTheirLine) {
    for (const HeldLineCase& c : kCases) {
        SCOPED_TRACE(c.what);
        // A new HeldLine for each case, so bytes held from an earlier case cannot prefix this
        // one's first line.
        HeldLine line;
        std::vector<std::string> lines;
        for (const std::string& chunk : c.chunks) {
            // take returns only the lines this chunk completed. Appending them chunk after chunk
            // gives every completed line in arrival order, which is what c.lines lists.
            for (std::string& each : line.take(chunk))
                lines.push_back(std::move(each));
        }
        EXPECT_EQ(lines, c.lines);
        // After the last chunk, held() must be exactly the tail that no CR LF has ended yet.
        EXPECT_EQ(line.held(), c.held);
    }
}

} // namespace
