// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProgramArguments.h"

std::vector<std::string> programArguments(int argc, char** argv) {
    return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

void useUtf8Output() {
    // A POSIX terminal takes the bytes as they are.
}
