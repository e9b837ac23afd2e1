// SPDX-License-Identifier: GPL-3.0-or-later
#include "PtyPair.h"

#include "SystemError.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include <fcntl.h>
#include <unistd.h>

PtyPair::PtyPair() {
    m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_master < 0 || ::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0)
        throwErrno("posix_openpt");
    char name[128];
    if (::ptsname_r(m_master, name, sizeof name) != 0)
        throwErrno("ptsname_r");
    m_slavePath = name;
}

PtyPair::~PtyPair() {
    if (m_master >= 0)
        ::close(m_master);
}

int openDescriptorsOn(const std::string& path) {
    namespace fs = std::filesystem;
    int count = 0;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator("/proc/self/fd", error)) {
        std::error_code readError;
        if (fs::read_symlink(entry.path(), readError) == path)
            ++count;
    }
    return count;
}
