// SPDX-License-Identifier: GPL-3.0-or-later
#include "FunctionFsMount.h"

#include "SystemError.h"

#include <cerrno>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Each function gets its own mount folder, named after it, under this root.
constexpr const char* kMountRoot = "/run/quenlo-usbchip";

// An existing folder is accepted, so the shared root and a folder left from an earlier run do not
// fail the mount.
void makeFolder(const std::string& path) {
    if (::mkdir(path.c_str(), 0755) != 0 && errno != EEXIST)
        throwErrno("mkdir " + path);
}

} // namespace

FunctionFsMount::FunctionFsMount(ConfigfsGadget& gadget, const std::string& name)
    : m_mountPoint(std::string(kMountRoot) + "/" + name) {
    // The function is added to the gadget before FunctionFS is mounted for it.
    gadget.addFunction("ffs." + name);
    makeFolder(kMountRoot);
    makeFolder(m_mountPoint);
    // The instance's name is the function's, after "ffs.".
    if (::mount(name.c_str(), m_mountPoint.c_str(), "functionfs", MS_NOSUID | MS_NODEV, nullptr) !=
        0) {
        // rmdir may change errno, so the mount's error is saved and restored before throwErrno
        // reports it. Only the function's folder is removed; the root stays.
        const int error = errno;
        ::rmdir(m_mountPoint.c_str());
        errno = error;
        throwErrno("mount functionfs at " + m_mountPoint);
    }
}

// The results of umount and rmdir are not checked, so the destructor never throws.
FunctionFsMount::~FunctionFsMount() {
    ::umount(m_mountPoint.c_str());
    ::rmdir(m_mountPoint.c_str());
}
