// SPDX-License-Identifier: GPL-3.0-or-later
#include "PtyPair.h"

#include "SystemError.h"

#include <cerrno>
#include <cstdlib>
#include <stdexcept>

#include <fcntl.h>
#include <unistd.h>

PtyPair::PtyPair() {
    // O_NOCTTY keeps the master from becoming this process's controlling terminal. O_CLOEXEC keeps
    // it out of child programs.
    m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_master < 0)
        throwErrno("posix_openpt");
    char name[128];
    if (::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0 ||
        ::ptsname_r(m_master, name, sizeof name) != 0) {
        // No destructor runs for an object whose constructor throws.
        const int error = errno;
        ::close(m_master);
        // `close` may overwrite `errno`, so the setup failure's value is put back before it is
        // reported.
        errno = error;
        throwErrno("setting up the pseudo-terminal");
    }
    m_slavePath = name;
}

PtyPair::~PtyPair() {
    if (m_master >= 0)
        ::close(m_master);
}
