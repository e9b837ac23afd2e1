// SPDX-License-Identifier: GPL-3.0-or-later
#include "PosixPortList.h"

#include <cstdlib>

#include <unistd.h>

std::string userSerialRuntimeDir() {
    // A relative or empty value is no runtime folder at all: the base directory
    // rules say such a value is to be ignored.
    const char* runtimeDir = std::getenv("XDG_RUNTIME_DIR");
    if (runtimeDir != nullptr && runtimeDir[0] == '/') {
        return std::string(runtimeDir) + "/serial";
    }
    return "/run/user/" + std::to_string(getuid()) + "/serial";
}
