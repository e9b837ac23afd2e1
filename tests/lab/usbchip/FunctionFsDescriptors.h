// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "UsbChip.h"

#include <string>

// What FunctionFS takes on ep0 before the function can be bound: the interface
// with the chip's endpoints at full speed, and its (empty) string table. The
// descriptors ask for every control request whose recipient is not an interface or
// an endpoint too: the chips' vendor requests go to the device.
std::string functionFsDescriptors(const ChipIdentity& chip);
std::string functionFsStrings();
