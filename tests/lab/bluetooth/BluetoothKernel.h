// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// What the lab's module side needs of the kernel's Bluetooth sockets (AF_BLUETOOTH),
// written from the kernel's user ABI: an RFCOMM server socket and its links.
// Failures throw std::system_error.

// A listening RFCOMM socket on every controller's `channel`. With `deferSetup` an
// accepted link is confirmed only at the socket's first read (BT_DEFER_SETUP), so
// the caller decides when the computer's side sees the link up.
int listenRfcomm(int channel, bool deferSetup);

// Confirms a link accepted with deferSetup (a receive that reaches RFCOMM, taking no
// byte); never waits.
void confirmDeferredLink(int socket);

// The local address of a connected RFCOMM socket, as "xx:xx:xx:xx:xx:xx".
std::string localAddress(int socket);
