// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The line rate of a terminal, read and set exactly through termios2, so that rates
// without a Bxxx constant (14400, 56000, ...) come out as they are. On a
// pseudo-terminal master these act on the slave's settings, which is where the host
// sets its rate. Kept apart because <asm/termbits.h> and <termios.h> can't meet in
// one file.

// The output rate in baud, or -1 when the descriptor has no terminal settings.
int lineRate(int fd);

// Sets input and output rate to `baud` exactly; false (errno set) on failure.
bool setLineRate(int fd, int baud);

// Whether a receiver at `moduleRate` frames what a sender at `hostRate` sends: a
// chip's clock makes most rates only nearly (a CH340 runs 9600 as 9615), and a UART
// sampling mid-bit takes bytes that far off. Within 1%, so a host at 56000 still
// misses a module at 57600 (2.9%), as find-rate relies on.
bool ratesFrame(int hostRate, int moduleRate);
