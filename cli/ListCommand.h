// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ExitStatus.h"

#include <ostream>

// list: the serial ports, one a line with what the system knows of each, or JSON.
ExitStatus runList(std::ostream& out, bool json);
