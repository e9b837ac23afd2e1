// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <string>
#include <vector>

// What a gadget tells the host about itself in its device descriptor and strings.
struct GadgetIdentity {
    unsigned vendorId = 0;
    unsigned productId = 0;
    std::string manufacturer;
    std::string product;
    std::string serialNumber;
    // 0: configfs's own. A host driver may tell a chip's types apart by these.
    unsigned bcdDevice = 0;
    unsigned bcdUsb = 0;
};

// A USB gadget made in configfs (/sys/kernel/config/usb_gadget/NAME) with one
// configuration. Functions are added and linked into it before the first bind;
// bind() plugs it into a UDC (the host sees a new device), unbind() pulls it out.
// The destructor unbinds and removes everything it made.
class ConfigfsGadget {
public:
    // `name` is one plain name (no '/', not "." or ".."); throws std::system_error
    // when configfs refuses (no libcomposite, a gadget of that name already there).
    ConfigfsGadget(const std::string& name, const GadgetIdentity& identity);
    ~ConfigfsGadget();
    ConfigfsGadget(const ConfigfsGadget&) = delete;
    ConfigfsGadget& operator=(const ConfigfsGadget&) = delete;

    // "acm.usb0", "ffs.chip": the function's folder, made and linked into the
    // configuration.
    std::filesystem::path addFunction(const std::string& function);
    void bind(const std::string& udc);
    void unbind();
    bool bound() const { return m_bound; }

    const std::filesystem::path& path() const { return m_path; }

private:
    void takeApart();

    std::filesystem::path m_path;
    std::vector<std::string> m_functions;
    std::vector<std::filesystem::path> m_made; // folders, in the order they were made
    bool m_bound = false;
};

// Writes `text` to a configfs or sysfs attribute in one write(2); throws on failure.
void writeAttribute(const std::filesystem::path& attribute, const std::string& text);
// The attribute's first line.
std::string readAttribute(const std::filesystem::path& attribute);
