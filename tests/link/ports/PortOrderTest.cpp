// SPDX-License-Identifier: GPL-3.0-or-later
#include "PortList.h"

#include <gtest/gtest.h>

namespace {

// Takes a copy, sorts it in place and returns it.
std::vector<std::string> sorted(std::vector<std::string> names) {
    sortPortNames(names);
    return names;
}

// Names compare character by character with no reading of numbers, so COM10 precedes COM2, and "/"
// (0x2F) precedes every letter.
TEST(PortOrderTest, LettersCompareWithoutRegardToCase) {
    EXPECT_EQ(
        sorted({"COM2", "com1", "COM10", "ttyS0", "rfcomm0", "/dev/ttyUSB0"}),
        (std::vector<std::string>{"/dev/ttyUSB0", "com1", "COM10", "COM2", "rfcomm0", "ttyS0"}));
}

TEST(PortOrderTest, NamesEqualButForCaseKeepAFixedOrder) {
    // Names equal after folding fall back to byte order, where upper case comes first: PORT, Port,
    // port; porta is longer, so it comes last.
    EXPECT_EQ(sorted({"port", "PORT", "porta", "Port"}),
              (std::vector<std::string>{"PORT", "Port", "port", "porta"}));
}

TEST(PortOrderTest, BytesBeyondAsciiStayAsTheyAre) {
    // Only ASCII letters fold; other bytes order by value, after every ASCII byte.
    EXPECT_EQ(sorted({"\xC4x", "zz", "Za"}), (std::vector<std::string>{"Za", "zz", "\xC4x"}));
}

} // namespace
