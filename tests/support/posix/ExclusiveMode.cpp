// SPDX-License-Identifier: GPL-3.0-or-later
#include "ExclusiveMode.h"

#include "SystemError.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

bool exclusiveModeSet(const std::string& device) {
    const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    // An EBUSY refusal is itself the sign of exclusive mode for a caller without root, so no
    // TIOCGEXCL is needed.
    if (fd < 0 && errno == EBUSY)
        return true;
    if (fd < 0)
        throwErrno("open " + device);
    int exclusive = 0;
    const int result = ::ioctl(fd, TIOCGEXCL, &exclusive);
    // errno is kept before close() can change it, so the thrown error describes the ioctl's
    // failure.
    const int error = errno;
    ::close(fd);
    if (result != 0) {
        errno = error;
        throwErrno("TIOCGEXCL on " + device);
    }
    return exclusive != 0;
}
