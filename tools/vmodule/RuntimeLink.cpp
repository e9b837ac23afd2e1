// SPDX-License-Identifier: GPL-3.0-or-later
#include "RuntimeLink.h"

#include "SystemError.h"

#include <cerrno>
#include <stdexcept>
#include <utility>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// readlink writes no terminating NUL, so the buffer is cut to the count it returns. A target
// longer than 4096 bytes comes back cut off, and any failure returns an empty string.
std::string readLink(const std::string& path) {
    std::string buffer(4096, '\0');
    const ssize_t n = readlink(path.c_str(), buffer.data(), buffer.size());
    if (n < 0) {
        return {};
    }
    buffer.resize(static_cast<std::size_t>(n));
    return buffer;
}

} // namespace

// Any name containing "..", such as "a..b", is refused as well, and so is one holding a NUL.
bool RuntimeLink::isValidName(std::string_view name) {
    return !name.empty() && name != "." && name.find('/') == std::string_view::npos &&
           name.find("..") == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

void makePrivateFolder(const std::string& folder) {
    // Makes each prefix ending before a '/', then the whole path. For "/run/user/1000/serial" that
    // is "/run", "/run/user", "/run/user/1000" and then the full path. Starting the search at 1
    // skips the leading '/', and folders that already exist are left as they are.
    for (std::size_t end = folder.find('/', 1);; end = folder.find('/', end + 1)) {
        const std::string part = folder.substr(0, end);
        if (!part.empty() && mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            throwErrno("Cannot create " + part);
        }
        if (end == std::string::npos) {
            break;
        }
    }
    struct stat info {};
    // lstat, not stat, so a symbolic link standing where the folder should be fails the check
    // below.
    if (lstat(folder.c_str(), &info) != 0) {
        throwErrno("Cannot read " + folder);
    }
    if (!S_ISDIR(info.st_mode) || info.st_uid != geteuid()) {
        errno = EPERM;
        throwErrno(folder + " is not a folder of this user");
    }
}

RuntimeLink::RuntimeLink(const std::string& folder, const std::string& name,
                         const std::string& target) {
    if (!isValidName(name)) {
        throw std::invalid_argument("Invalid link name: \"" + name + "\"");
    }
    makePrivateFolder(folder);
    const std::string path = folder + "/" + name;
    struct stat info {};
    // Only a regular file or other non-link at the path is refused. Any existing link, live or
    // stale, is replaced by the rename below.
    if (lstat(path.c_str(), &info) == 0 && !S_ISLNK(info.st_mode)) {
        errno = EEXIST;
        throwErrno("Cannot register " + path);
    }
    // Made under a private name and renamed, so the name never leads nowhere.
    const std::string temporary = folder + "/." + name + "." + std::to_string(getpid());
    // Clears a leftover of an earlier run that had the same process id. Without this, symlink
    // would fail with EEXIST.
    unlink(temporary.c_str());
    if (symlink(target.c_str(), temporary.c_str()) != 0) {
        throwErrno("Cannot create " + temporary);
    }
    if (rename(temporary.c_str(), path.c_str()) != 0) {
        // Saved because the unlink may change errno before throwErrno reads it.
        const int error = errno;
        unlink(temporary.c_str());
        errno = error;
        throwErrno("Cannot register " + path);
    }
    m_path = path;
    m_target = target;
}

RuntimeLink::~RuntimeLink() {
    remove();
}

// The moved-from object is left with an empty path, so its destructor removes nothing.
RuntimeLink::RuntimeLink(RuntimeLink&& other) noexcept
    : m_path(std::exchange(other.m_path, {})), m_target(std::exchange(other.m_target, {})) {}

// Whatever link this object held is removed before it takes over the other's.
RuntimeLink& RuntimeLink::operator=(RuntimeLink&& other) noexcept {
    if (this != &other) {
        remove();
        m_path = std::exchange(other.m_path, {});
        m_target = std::exchange(other.m_target, {});
    }
    return *this;
}

// The path is cleared even when the link now leads elsewhere and is left alone, so a second call
// does nothing.
void RuntimeLink::remove() {
    if (m_path.empty()) {
        return;
    }
    if (readLink(m_path) == m_target) {
        unlink(m_path.c_str());
    }
    m_path.clear();
}
