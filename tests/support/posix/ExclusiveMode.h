// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// Whether the tty at `device` is in exclusive mode, found out as an open of it finds
// out: refused with EBUSY (anyone but root), or else TIOCGEXCL. Opens and closes it;
// throws std::system_error when it can't be opened for any other reason.
bool exclusiveModeSet(const std::string& device);
