// SPDX-License-Identifier: GPL-3.0-or-later
// Each command set's replies read exactly: every documented form taken, anything
// else nothing.
#include "ModuleReplies.h"

#include <gtest/gtest.h>

namespace {

using namespace ModuleReplies;

TEST(ModuleReplies, ThePlainSetsRateAndVersion) {
    EXPECT_EQ(plainRate(u"OK57600"), 57600);
    // Each of these differs from the plain form in one way (no digits, a trailing CRLF, lower-case
    // ok, a word instead of a number, or the OK+ form), and none of them gives a rate.
    for (const std::u16string reply : {u"OK", u"OK57600\r\n", u"ok57600", u"OKsetPIN", u"OK+Set:3"})
        EXPECT_EQ(plainRate(reply), std::nullopt);
    EXPECT_EQ(plainVersion(u"OKlinvorV1.8"), u"linvorV1.8");
    // A bare OK carries no version, so it gives nothing rather than an empty string.
    EXPECT_EQ(plainVersion(u"OK"), std::nullopt);
}

TEST(ModuleReplies, TheCrLfSetsLinesAndValues) {
    EXPECT_TRUE(isCrLfOk(u"OK\r\n"));
    // Only exactly one OK line counts: a missing line end, a repeated OK, a leading empty line or
    // an error line all fail.
    for (const std::u16string reply : {u"OK", u"OK\r\nOK\r\n", u"\r\nOK\r\n", u"ERROR:(0)\r\n"})
        EXPECT_FALSE(isCrLfOk(reply));
    EXPECT_TRUE(isCrLfError(u"ERROR:(1D)\r\n", u"1D"));
    // The error code has to match, and the line has to end in CRLF.
    EXPECT_FALSE(isCrLfError(u"ERROR:(1D)", u"1D"));

    // Each case lists every key the setting may be answered under, since the PIN can come back as
    // +PSWD or +PIN. A value counts only when a complete OK line follows it.
    const struct {
        std::u16string reply;
        std::vector<std::u16string_view> keys;
        std::optional<std::u16string> value;
    } cases[] = {
        {u"+NAME:Bench01\r\nOK\r\n", {u"NAME"}, u"Bench01"},
        {u"+NAME:\r\nOK\r\n", {u"NAME"}, u""},
        // Firmware that puts an empty line between, or quotes the value.
        {u"+NAME:Bench01\r\n\r\nOK\r\n", {u"NAME"}, u"Bench01"},
        {u"+PIN:\"4321\"\r\nOK\r\n", {u"PSWD", u"PIN"}, u"4321"},
        {u"+PSWD:4321\r\nOK\r\n", {u"PSWD", u"PIN"}, u"4321"},
        {u"+UART:38400,0,0\r\nOK\r\n", {u"UART"}, u"38400,0,0"},
        {u"+NAME:Bench01\r\n", {u"NAME"}, std::nullopt},
        {u"+NAME:Bench01\r\nOK", {u"NAME"}, std::nullopt},
        {u"+NAME:Bench01\r\nERROR:(0)\r\n", {u"NAME"}, std::nullopt},
        {u"+ROLE:1\r\nOK\r\n", {u"NAME"}, std::nullopt},
        {u"ERROR:(0)\r\n", {u"NAME"}, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(crLfValue(c.reply, c.keys), c.value);
}

TEST(ModuleReplies, TheOkPlusSetsSetAndGetForms) {
    EXPECT_EQ(okPlusSetValue(u"OK+Set:Bench01"), u"Bench01");
    EXPECT_EQ(okPlusSetValue(u"OKsetname"), std::nullopt);
    // The getter takes either OK+Get: or OK+ with the asked key; a different key or the Set form
    // gives nothing.
    EXPECT_EQ(okPlusValue(u"OK+Get:3", u"BAUD"), u"3");
    EXPECT_EQ(okPlusValue(u"OK+BAUD:3", u"BAUD"), u"3");
    EXPECT_EQ(okPlusValue(u"OK+PASS:3", u"BAUD"), std::nullopt);
    EXPECT_EQ(okPlusValue(u"OK+Set:3", u"BAUD"), std::nullopt);
}

} // namespace
