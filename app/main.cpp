// SPDX-License-Identifier: GPL-3.0-or-later
#include "Program.h"

// With argc zero there is no program path, so null goes.
int main(int argc, char** argv) {
    return runProgram(argc > 0 ? argv[0] : nullptr);
}
