// SPDX-License-Identifier: GPL-3.0-or-later
#include "ConfigfsGadget.h"

#include "SystemError.h"

#include <cstdio>
#include <fstream>
#include <stdexcept>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr const char* kGadgets = "/sys/kernel/config/usb_gadget";
// 0x409 is the USB language ID of US English, the only string table made.
constexpr const char* kEnglish = "strings/0x409";
constexpr const char* kConfiguration = "configs/c.1";

// A '/' or a dot name would reach outside the one folder the name is joined under; an empty one
// would name that folder itself.
void requirePlainName(const std::string& name) {
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
        throw std::invalid_argument("not a plain name: " + name);
}

// At least four hex digits: 0x12 gives "0x0012"; 16 bytes hold any 32-bit value with its prefix
// and zero.
std::string hex(unsigned value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%04x", value);
    return text;
}

// An existing folder fails with EEXIST like any other error, so a gadget name already taken
// throws.
void makeFolder(const fs::path& folder) {
    if (::mkdir(folder.c_str(), 0755) != 0)
        throwErrno("mkdir " + folder.string());
}

} // namespace

void writeAttribute(const fs::path& attribute, const std::string& text) {
    const int fd = ::open(attribute.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        throwErrno("open " + attribute.string());
    // An empty text is one newline: configfs takes that as "nothing" (UDC: unbind).
    const std::string line = text + "\n";
    const ssize_t written = ::write(fd, line.data(), line.size());
    // errno is kept before close(), which may change it.
    const int error = errno;
    ::close(fd);
    if (written != static_cast<ssize_t>(line.size())) {
        // A short write sets no errno of its own, so it is reported as EIO.
        errno = written < 0 ? error : EIO;
        throwErrno("write " + attribute.string());
    }
}

// An attribute that can't be opened, or is empty, gives an empty string rather than an error.
std::string readAttribute(const fs::path& attribute) {
    std::ifstream in(attribute);
    std::string line;
    std::getline(in, line);
    return line;
}

ConfigfsGadget::ConfigfsGadget(const std::string& name, const GadgetIdentity& identity) {
    requirePlainName(name);
    m_path = fs::path(kGadgets) / name;
    try {
        makeFolder(m_path);
        // Each folder goes into m_made right after it is made, so takeApart() on a failure removes
        // exactly those made so far; attributes go with their folder.
        m_made.push_back(m_path);
        writeAttribute(m_path / "idVendor", hex(identity.vendorId));
        writeAttribute(m_path / "idProduct", hex(identity.productId));
        // Zero leaves configfs's own value in place.
        if (identity.bcdDevice != 0)
            writeAttribute(m_path / "bcdDevice", hex(identity.bcdDevice));
        if (identity.bcdUsb != 0)
            writeAttribute(m_path / "bcdUSB", hex(identity.bcdUsb));
        makeFolder(m_path / kEnglish);
        m_made.push_back(m_path / kEnglish);
        writeAttribute(m_path / kEnglish / "manufacturer", identity.manufacturer);
        writeAttribute(m_path / kEnglish / "product", identity.product);
        writeAttribute(m_path / kEnglish / "serialnumber", identity.serialNumber);
        makeFolder(m_path / kConfiguration);
        m_made.push_back(m_path / kConfiguration);
        // Bus-powered, 100 mA, as a small adapter says.
        writeAttribute(m_path / kConfiguration / "MaxPower", "100");
    } catch (...) {
        takeApart();
        throw;
    }
}

ConfigfsGadget::~ConfigfsGadget() {
    takeApart();
}

void ConfigfsGadget::takeApart() {
    // configfs takes a gadget apart only in the reverse of its making, and only
    // once no UDC has it.
    try {
        if (m_bound)
            unbind();
    } catch (const std::exception&) {
        // The folders below can't go while bound; nothing more to do then.
    }
    // Links go before folders, since a function's folder can't be removed while a configuration
    // links it; unlink and rmdir failures are ignored, so the destructor never throws.
    for (auto it = m_functions.rbegin(); it != m_functions.rend(); ++it)
        ::unlink((m_path / kConfiguration / *it).c_str());
    m_functions.clear();
    // Reverse order: functions, configuration, strings, then the gadget's own folder last.
    for (auto it = m_made.rbegin(); it != m_made.rend(); ++it)
        ::rmdir(it->c_str());
    m_made.clear();
}

fs::path ConfigfsGadget::addFunction(const std::string& function) {
    requirePlainName(function);
    fs::path folder = m_path / "functions" / function;
    makeFolder(folder);
    // Recorded before the link is tried, so a failed symlink still has its folder removed by
    // takeApart().
    m_made.push_back(folder);
    const fs::path link = m_path / kConfiguration / function;
    if (::symlink(folder.c_str(), link.c_str()) != 0)
        throwErrno("symlink " + link.string());
    m_functions.push_back(function);
    return folder;
}

void ConfigfsGadget::bind(const std::string& udc) {
    requirePlainName(udc);
    writeAttribute(m_path / "UDC", udc);
    // Set only after the write succeeded, so a refused bind leaves nothing to unbind.
    m_bound = true;
}

void ConfigfsGadget::unbind() {
    writeAttribute(m_path / "UDC", "");
    // If the write throws, m_bound stays true and takeApart() tries the unbind again.
    m_bound = false;
}
