// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Rates a driver takes and hands back as set although its chip can't run them, so
// the settings read back can't tell. FTDI's chips divide 3 MHz by at most 16384,
// so nothing below 183 baud, and ftdi_sio programs an overflowed divisor for a rate
// below that (110 runs at about 275) without a word.
//
// Whether the driver of the tty open at `fd` can run `baudRate` as far as that is
// known; true for every driver without such a limit.
bool driverCanRun(int fd, unsigned baudRate);
