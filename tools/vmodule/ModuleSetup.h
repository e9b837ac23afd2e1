// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ModuleState.h"
#include "VirtualModule.h"

// A module's options checked before anything is made, and what it holds at start.

// Throws std::invalid_argument for a rate that is not positive, a link name that
// is not one plain name, an address that is not 12 hex digits, and for the OkPlus
// set a PIN that is not 6 digits or a stored rate outside its table.
VirtualModule::Options checkedOptions(VirtualModule::Options options);

// The name, PIN, version, address and stored rate the options give, each set's own
// default where they give none. For checked options.
ModuleState initialState(const VirtualModule::Options& options);
