// SPDX-License-Identifier: GPL-3.0-or-later
#include "ConfigfsGadget.h"

#include "SystemError.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Gadgets are made as folders under this configfs root; the gadget folder, function folder and
// strings folder below are all built from it.
constexpr const char* kGadgets = "/sys/kernel/config/usb_gadget/";
constexpr const char* kMountRoot = "/run/quenlo-usbchip";
constexpr const char* kConfig = "/configs/c.1";

// EEXIST is accepted so that folders that are already there, such as the mount root shared by
// every gadget, are reused rather than failing.
void makeFolder(const std::string& path) {
    if (::mkdir(path.c_str(), 0755) != 0 && errno != EEXIST)
        throwErrno("mkdir " + path);
}

// configfs takes a value in one write; a short or failed one is an error.
void writeValue(const std::string& path, const std::string& value) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        throwErrno("open " + path);
    const std::string line = value + "\n";
    const ssize_t written = ::write(fd, line.data(), line.size());
    // errno is saved before close, which may overwrite it, so the thrown error reports the write's
    // own cause.
    const int error = errno;
    ::close(fd);
    if (written != static_cast<ssize_t>(line.size())) {
        // A short write leaves errno unset, so EIO is reported for it.
        errno = written < 0 ? error : EIO;
        throwErrno("write " + path);
    }
}

} // namespace

ConfigfsGadget::ConfigfsGadget(const std::string& name, const ChipIdentity& chip,
                               const std::string& serial, const std::string& udc)
    : m_gadget(kGadgets + name), m_udc(udc), m_function(m_gadget + "/functions/ffs." + name),
      m_mountPoint(std::string(kMountRoot) + "/" + name) {
    // An existing gadget of that name is not ours: nothing is removed then.
    if (::mkdir(m_gadget.c_str(), 0755) != 0)
        throwErrno("mkdir " + m_gadget);
    // Once the gadget folder exists, any failure below tears down all that was made so far through
    // removeAll and then rethrows; removeAll's steps ignore what was never created.
    try {
        writeValue(m_gadget + "/idVendor", hexValue(chip.vendorId, 4));
        writeValue(m_gadget + "/idProduct", hexValue(chip.productId, 4));
        writeValue(m_gadget + "/bcdDevice", hexValue(chip.bcdDevice, 4));
        writeValue(m_gadget + "/bcdUSB", hexValue(chip.bcdUsb, 4));
        makeFolder(m_gadget + "/strings/0x409");
        writeValue(m_gadget + "/strings/0x409/manufacturer", chip.manufacturer);
        writeValue(m_gadget + "/strings/0x409/product", chip.product);
        writeValue(m_gadget + "/strings/0x409/serialnumber", serial);
        makeFolder(m_gadget + kConfig);
        writeValue(m_gadget + kConfig + "/MaxPower", "100");
        makeFolder(m_function);
        // Linking the function folder into the configuration puts the function in that
        // configuration.
        if (::symlink(m_function.c_str(), (m_gadget + kConfig + "/ffs." + name).c_str()) != 0)
            throwErrno("symlink ffs." + name);
        makeFolder(kMountRoot);
        makeFolder(m_mountPoint);
        // The source name must match the instance name after "ffs." in the function folder, so
        // that this mount serves that function.
        if (::mount(name.c_str(), m_mountPoint.c_str(), "functionfs", MS_NOSUID | MS_NODEV,
                    nullptr) != 0)
            throwErrno("mount functionfs at " + m_mountPoint);
        // Set only after a successful mount, so removeAll never unmounts something this object did
        // not mount.
        m_mounted = true;
    } catch (...) {
        removeAll();
        throw;
    }
}

ConfigfsGadget::~ConfigfsGadget() {
    removeAll();
}

void ConfigfsGadget::bind() {
    writeValue(m_gadget + "/UDC", m_udc);
    // Set only after the write succeeds, so a failed bind is never undone by unbind.
    m_bound = true;
}

void ConfigfsGadget::unbind() {
    if (!m_bound)
        return;
    // Cleared before the write, so an unbind that throws is not tried again from removeAll or the
    // destructor.
    m_bound = false;
    writeValue(m_gadget + "/UDC", "");
}

// Undoes the construction in reverse order, because a folder that still holds links or subfolders
// cannot be removed; each step's result is ignored, so a partly built gadget is taken down as far
// as it goes.
void ConfigfsGadget::removeAll() noexcept {
    try {
        unbind();
    } catch (...) {
        // a gadget the UDC already let go of
    }
    // If the unmount fails, for example because files are still open, m_mounted stays true and the
    // rmdir below fails as well.
    if (m_mounted && ::umount(m_mountPoint.c_str()) == 0)
        m_mounted = false;
    ::rmdir(m_mountPoint.c_str());
    // Recovers NAME from the function path: ".../functions/ffs.port0" gives "port0", with the +4
    // skipping "ffs.".
    const std::string name = m_function.substr(m_function.rfind("ffs.") + 4);
    ::unlink((m_gadget + kConfig + "/ffs." + name).c_str());
    ::rmdir((m_gadget + kConfig).c_str());
    ::rmdir(m_function.c_str());
    ::rmdir((m_gadget + "/strings/0x409").c_str());
    ::rmdir(m_gadget.c_str());
}
