// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// quenlo-btctl --help; the manual page is made from it.
const char* helpText();
// "quenlo-btctl <version>" and a line end.
std::string versionText();
