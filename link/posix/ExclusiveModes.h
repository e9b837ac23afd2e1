// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A tty's exclusive mode (TIOCEXCL) belongs to the tty, not to the descriptor that set
// it: on a pseudo-terminal it outlives the process, and every later open by a user
// who is not root fails with EBUSY. So the descriptors that set it are kept here, and
// the mode is ended on the ways out of the program that skip the normal close:
// exit() (on its own, once a descriptor is kept) and, through endExclusiveModes(),
// whatever the program hooks up (its fatal signals).
namespace ExclusiveModes {

// Keeps `fd` before it sets the exclusive mode.
void keep(int fd) noexcept;
// Lets `fd` go before its exclusive mode is ended and it is closed.
void forget(int fd) noexcept;
// Ends the exclusive mode of every kept descriptor. Async-signal-safe: atomic loads
// and ioctl() only.
void endAll() noexcept;

} // namespace ExclusiveModes
