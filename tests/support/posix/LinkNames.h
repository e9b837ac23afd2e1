// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

// A name for a registered virtual port that no other test process, and no other
// call in this one, uses: "btconfig-<purpose>-<process id>-<count>". Test runs in
// parallel register their modules side by side in the same runtime folder.
std::string uniqueLinkName(std::string_view purpose = "test");
