// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

// The program's arguments after its name, as UTF-8 (on POSIX as the terminal gave
// them; on Windows from the UTF-16 command line, whatever the console's code page).
std::vector<std::string> programArguments(int argc, char** argv);

// Prepares standard output for UTF-8 text (Windows: the console's code page).
void useUtf8Output();
