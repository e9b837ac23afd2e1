// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <cstddef>
#include <string>

// The rates the port knows, in the order the baud-rate picker lists them.
// brCustom runs the line at TComSettings::customBaudRate.
enum class TBaudRate {
    brCustom,
    br110,
    br300,
    br600,
    br1200,
    br2400,
    br4800,
    br9600,
    br14400,
    br19200,
    br38400,
    br56000,
    br57600,
    br115200,
    br128000,
    br256000,
};
inline constexpr int kBaudRateCount = static_cast<int>(TBaudRate::br256000) + 1;

// Bits per second of a rate; brCustom has none of its own (returns 0).
int baudRateValue(TBaudRate rate);
// "Custom", "110", ... "256000".
std::string baudRateName(TBaudRate rate);

// How long `bytes` take on a line at `bitsPerSecond`: ten bits a character (start,
// eight data, stop); none at a rate of 0 or less.
constexpr std::chrono::microseconds lineTime(std::size_t bytes, long long bitsPerSecond) {
    if (bitsPerSecond <= 0)
        return std::chrono::microseconds(0);
    return std::chrono::microseconds(static_cast<long long>(bytes) * 10'000'000LL / bitsPerSecond);
}
