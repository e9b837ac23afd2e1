#include "PosixPortList.h"

#include <unistd.h>

std::string userSerialRuntimeDir() {
    return "/run/user/" + std::to_string(getuid()) + "/serial";
}
