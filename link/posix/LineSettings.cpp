// SPDX-License-Identifier: GPL-3.0-or-later
#include "LineSettings.h"

#include <array>
#include <utility>

namespace {
// Rates with a classic constant keep it, so drivers that only know those still
// work; every other rate goes through BOTHER with the exact number.
constexpr std::array<std::pair<unsigned, tcflag_t>, 18> classicRates{{
    {50, B50},
    {75, B75},
    {110, B110},
    {134, B134},
    {150, B150},
    {200, B200},
    {300, B300},
    {600, B600},
    {1200, B1200},
    {1800, B1800},
    {2400, B2400},
    {4800, B4800},
    {9600, B9600},
    {19200, B19200},
    {38400, B38400},
    {57600, B57600},
    {115200, B115200},
    {230400, B230400},
}};

// Looks the rate up in the 18 classic pairs, one by one. For example, 115200 gives B115200. A rate
// that is not listed, such as 250000, gives BOTHER, and the exact number then travels in c_ospeed
// and c_ispeed.
tcflag_t rateCode(unsigned baudRate) {
    for (const auto& [rate, code] : classicRates)
        if (rate == baudRate)
            return code;
    return BOTHER;
}
} // namespace

termios2 quietLineSettings(const termios2& current) {
    termios2 line = current;
    // Input is taken byte for byte: no break or parity handling, no stripping to 7 bits, no CR/LF
    // translation and no XON/XOFF.
    line.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IUCLC | IXON |
                      IXOFF | IXANY | INPCK | IMAXBEL);
    line.c_oflag &= ~OPOST;
    line.c_lflag &= ~(ECHO | ECHOE | ECHOK | ECHONL | ICANON | ISIG | IEXTEN);
    return line;
}

termios2 rawLineSettings(const termios2& current, unsigned baudRate) {
    termios2 line = quietLineSettings(current);
    // Framing becomes 8N1 (CS8, no parity, one stop bit) with no RTS/CTS flow control.
    line.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
    line.c_cflag |= CS8 | CLOCAL | CREAD;

    const tcflag_t code = rateCode(baudRate);
    // The input rate field sits IBSHIFT bits above the output field. Clearing both fields and
    // writing the same code into each makes the two directions run alike.
    line.c_cflag &= ~(CBAUD | (CBAUD << IBSHIFT));
    line.c_cflag |= code | (code << IBSHIFT);
    line.c_ospeed = baudRate;
    line.c_ispeed = baudRate;
    return line;
}

bool runsBaudRate(const termios2& line, unsigned baudRate) {
    const auto within = [baudRate](unsigned speed) {
        const unsigned long long difference =
            speed > baudRate ? speed - baudRate : baudRate - speed;
        // The test is in whole numbers and in 64 bits, so difference * 100 can't overflow. For
        // 115200 the bound is 345600 / 100 = 3456. A read-back of 115384 (difference 184) passes;
        // one of 9600 does not.
        return difference * 100 <= static_cast<unsigned long long>(baudRate) * 3;
    };
    return within(line.c_ospeed) && within(line.c_ispeed);
}
