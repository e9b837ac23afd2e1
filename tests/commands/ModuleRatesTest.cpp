// SPDX-License-Identifier: GPL-3.0-or-later
#include "ModuleRates.h"
#include "ModuleCommands.h"

#include <gtest/gtest.h>

namespace {

// The rate at position p has the code digit '1' + p, so 9600 at position 3 has code '4' and is set
// by "AT+BAUD4".
TEST(ModuleRates, EachRateHasItsPositionAndItsCodeDigitNamesItInTheBaudCommand) {
    const int rates[] = {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};
    for (int position = 0; position < 8; ++position) {
        const int rate = rates[position];
        EXPECT_EQ(ModuleRates::positionOf(rate), position) << rate;
        const char code = static_cast<char>('1' + position);
        EXPECT_EQ(ModuleRates::rateOfCode(code), rate) << rate;
        EXPECT_EQ(ModuleCommands::setBaudRate(position), u"AT+BAUD" + std::u16string(1, code));
    }
    // Rates close to valid ones, zero and a negative rate have no position.
    for (const int other : {0, 110, 14400, 56000, 128000, 256000, -9600})
        EXPECT_EQ(ModuleRates::positionOf(other), std::nullopt) << other;
    // '0' and '9' lie just outside the codes '1' to '8'.
    for (const char other : {'0', '9', 'A', '\0'})
        EXPECT_EQ(ModuleRates::rateOfCode(other), std::nullopt) << int(other);
}

} // namespace
