// SPDX-License-Identifier: GPL-3.0-or-later
#include "DriverRates.h"

#include <filesystem>
#include <string>
#include <string_view>

#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace {

struct DriverLimit {
    std::string_view driver;
    unsigned slowestRate;
};
constexpr DriverLimit kLimits[] = {{"ftdi_sio", 183}};

// The name of the kernel driver behind the character device open at `fd`, as sysfs
// has it; empty when there is none (a pseudo-terminal).
std::string driverOf(int fd) {
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISCHR(status.st_mode))
        return {};
    const std::filesystem::path device = "/sys/dev/char/" + std::to_string(major(status.st_rdev)) +
                                         ":" + std::to_string(minor(status.st_rdev)) +
                                         "/device/driver";
    std::error_code error;
    return std::filesystem::read_symlink(device, error).filename().string();
}

} // namespace

bool driverCanRun(int fd, unsigned baudRate) {
    const std::string driver = driverOf(fd);
    for (const DriverLimit& limit : kLimits)
        if (driver == limit.driver && baudRate < limit.slowestRate)
            return false;
    return true;
}
