// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Closes a tty whose driver still holds output the far end never took (a USB board
// that stopped reading keeps its write requests pending, and no flush drops them).
// The kernel's close waits for that output up to the port's closing wait, 30 s by
// default, which only root may shorten. That wait gives way to a signal, so while
// the close runs the calling thread is sent SIGURG, whose default is to do nothing
// and whose handler here does nothing either (SA_RESTART: a signal that comes as
// another call starts is harmless). A handler someone else set stays.
void closeStuckTty(int fd);
