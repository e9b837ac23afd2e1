// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The kernel's own termios2 (exact rates through BOTHER). Its definitions clash
// with <termios.h>, so no file that includes this one may include that.
#include <asm/termbits.h>

// The line this program runs: raw bytes both ways, 8 data bits, no parity, one stop
// bit, no hardware or software flow control, modem lines ignored (CLOCAL), receiver
// on, at exactly `baudRate` in both directions. Everything else of `current` (the
// control characters, the time-outs) is kept.
termios2 rawLineSettings(const termios2& current, unsigned baudRate);

// `current` with nothing done to the bytes either way (no echo, no translation of
// line ends, no special characters), the line's rate, framing and flow control left
// as they are, so that the driver's chip is not set up once more.
termios2 quietLineSettings(const termios2& current);

// Whether a driver that read back `line` after being asked for `baudRate` runs that
// rate. Many drivers (the 8250 among them) answer a rate their clock can't make by
// keeping the one they had and saying so in the settings they hand back; a rate
// within 3% of the asked one is the driver's nearest and still frames bytes.
bool runsBaudRate(const termios2& line, unsigned baudRate);
