// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// What the receive path reports when the device is unplugged under it: the read
// failed, or, when it had bytes in hand, the query of the input queue did. On
// POSIX with EIO (5); on Windows with whatever the driver says (under Wine a
// hang-up gives 21 or 109), so there any system error counts.
bool isUnplugReport(const std::string& error);
