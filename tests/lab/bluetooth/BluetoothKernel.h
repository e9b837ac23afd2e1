// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// What the lab's module side needs of the kernel's Bluetooth sockets (AF_BLUETOOTH),
// written from the kernel's user ABI: an RFCOMM server socket, a controller taken down
// and brought up again, and the modem lines the far end last signalled on a link.
// Failures throw std::system_error.

// A listening RFCOMM socket on every controller's `channel`. With `deferSetup` an
// accepted link is confirmed only at the socket's first read (BT_DEFER_SETUP), so
// the caller decides when the computer's side sees the link up.
int listenRfcomm(int channel, bool deferSetup);

// Confirms a link accepted with deferSetup (a read of nothing); the socket must be
// non-blocking.
void confirmDeferredLink(int socket);

// The local address of a connected RFCOMM socket, as "xx:xx:xx:xx:xx:xx".
std::string localAddress(int socket);

// HCIDEVUP / HCIDEVDOWN on controller hci<index>; up on one that is up already is not
// an error.
void setControllerUp(int index, bool up);

// The computer's DTR and RTS as its last RFCOMM modem-status frame gave them on the
// connected `socket`. The socket layer keeps them but does not show them; a tty made
// over the socket's own link (RFCOMM_REUSE_DLC) reads them back with TIOCMGET, as the
// remote's DTR -> DSR and RTS -> CTS. That takes the link over from the socket, and
// the tty is released again, which ends the link.
struct RemoteModemLines {
    bool dtr, rts;
};
RemoteModemLines takeOverAndReadRemoteModemLines(int socket);
