// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Closes a tty without the two waits of the kernel's last close that can hold a
// Disconnect for seconds, where the backend knows they are needless:
// - the wait for output the far end never took (a USB board that stopped reading
//   keeps its write requests pending, and no flush drops them), up to the port's
//   closing wait, 30 s by default, which only root may shorten;
// - the sleep for the driver's chip to empty its buffer, reckoned from the line's
//   rate alone (see ClosingDrain).
// Both give way to a signal, so while the close runs the calling thread is sent
// SIGURG, whose default is to do nothing and whose handler here does nothing either
// (SA_RESTART: a signal that comes as another call starts is harmless). A handler
// someone else set stays; it interrupts the waits as well.
void closeInterruptingWaits(int fd);
