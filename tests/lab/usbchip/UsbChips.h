// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "UsbChip.h"

// Each chip's own file makes it; makeUsbChip picks by name.
std::unique_ptr<UsbChip> makeCh341();
enum class Cp210xPart { Cp2102, Cp2104 };
std::unique_ptr<UsbChip> makeCp210x(Cp210xPart part);
std::unique_ptr<UsbChip> makePl2303Ta();
