// SPDX-License-Identifier: GPL-3.0-or-later
#include "LineRate.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

int lineRate(int fd) {
    struct termios2 settings {};
    if (ioctl(fd, TCGETS2, &settings) != 0) {
        return -1;
    }
    return static_cast<int>(settings.c_ospeed);
}

bool setLineRate(int fd, int baud) {
    struct termios2 settings {};
    if (ioctl(fd, TCGETS2, &settings) != 0) {
        return false;
    }
    // With the Bxxx bits cleared in both directions and BOTHER set, the kernel takes c_ispeed and
    // c_ospeed as plain numbers, so a rate such as 14400 is set exactly.
    settings.c_cflag &= ~(CBAUD | (CBAUD << IBSHIFT));
    settings.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
    settings.c_ispeed = static_cast<speed_t>(baud);
    settings.c_ospeed = static_cast<speed_t>(baud);
    return ioctl(fd, TCSETS2, &settings) == 0;
}

bool ratesFrame(int hostRate, int moduleRate) {
    const long long difference = static_cast<long long>(hostRate) - moduleRate;
    // Computed in long long so the times-100 can't overflow; host 9615 against module 9600 differs
    // by 15, and 1500 <= 9600 frames, while a host rate of 0 never does.
    const long long magnitude = difference < 0 ? -difference : difference;
    return hostRate > 0 && magnitude * 100 <= static_cast<long long>(moduleRate);
}
