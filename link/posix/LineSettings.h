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
