// SPDX-License-Identifier: GPL-3.0-or-later
#include "SerialCorePort.h"

#include <fstream>
#include <system_error>

#include <fcntl.h>
#include <linux/serial.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace fs = std::filesystem;

bool isSerialCorePort(const fs::path& device) {
    std::error_code error;
    // A device with no driver link, or one whose link can't be read, is taken as no serial-core
    // port.
    const fs::path driver = fs::read_symlink(device / "driver", error);
    if (error) {
        return false;
    }
    // .../bus/serial-base/drivers/port
    return driver.filename() == "serial8250" ||
           driver.parent_path().parent_path().filename() == "serial-base";
}

namespace {

// Opened without blocking and without becoming the controlling terminal, so the open neither waits
// for a carrier nor takes the terminal over; a node that can't be opened counts as no UART.
bool uartReportedByDevice(const std::string& devicePath) {
    const int fd = open(devicePath.c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    serial_struct info{};
    // Both are needed: the query must succeed and report a type other than PORT_UNKNOWN.
    const bool present = ioctl(fd, TIOCGSERIAL, &info) == 0 && info.type != PORT_UNKNOWN;
    close(fd);
    return present;
}

} // namespace

bool hasUart(const fs::path& sysfsTty, const std::string& devicePath) {
    std::ifstream typeFile(sysfsTty / "type");
    // Only a missing type file falls back to the device node; a file that holds no number reads as
    // no UART, as does 0.
    if (!typeFile) {
        return uartReportedByDevice(devicePath);
    }
    int type = 0;
    return static_cast<bool>(typeFile >> type) && type != 0;
}
