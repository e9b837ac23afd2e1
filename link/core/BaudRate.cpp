// SPDX-License-Identifier: GPL-3.0-or-later
#include "BaudRate.h"

#include <array>

namespace {
// One row per TBaudRate: its bits per second and the label the picker shows.
struct RateEntry {
    TBaudRate rate;
    int value;
    const char* name;
};
// The lookup compares each row's rate field, not its position, so a row's place in the array does
// not decide which rate it answers for.
constexpr std::array<RateEntry, kBaudRateCount> rateTable{{
    {TBaudRate::brCustom, 0, "Custom"},
    {TBaudRate::br110, 110, "110"},
    {TBaudRate::br300, 300, "300"},
    {TBaudRate::br600, 600, "600"},
    {TBaudRate::br1200, 1200, "1200"},
    {TBaudRate::br2400, 2400, "2400"},
    {TBaudRate::br4800, 4800, "4800"},
    {TBaudRate::br9600, 9600, "9600"},
    {TBaudRate::br14400, 14400, "14400"},
    {TBaudRate::br19200, 19200, "19200"},
    {TBaudRate::br38400, 38400, "38400"},
    {TBaudRate::br56000, 56000, "56000"},
    {TBaudRate::br57600, 57600, "57600"},
    {TBaudRate::br115200, 115200, "115200"},
    {TBaudRate::br128000, 128000, "128000"},
    {TBaudRate::br256000, 256000, "256000"},
}};

// Linear search; a value without a row falls back to the first row, brCustom, so it reads as 0 and
// "Custom".
const RateEntry& rateEntry(TBaudRate rate) {
    for (const RateEntry& entry : rateTable)
        if (entry.rate == rate)
            return entry;
    return rateTable.front();
}
} // namespace

// brCustom's row holds 0; TComPort::lineBaudRate reads customBaudRate instead for that case.
int baudRateValue(TBaudRate rate) {
    return rateEntry(rate).value;
}
// Copies the row's label into a new string: br9600 gives "9600".
std::string baudRateName(TBaudRate rate) {
    return rateEntry(rate).name;
}
