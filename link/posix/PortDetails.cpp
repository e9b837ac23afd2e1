// SPDX-License-Identifier: GPL-3.0-or-later
#include "PortDetails.h"

#include "PosixPortDetails.h"

#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

namespace {

std::string firstLine(const fs::path& file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

// The nearest folder at or above the tty's device that describes a USB device.
fs::path usbDevice(const fs::path& device) {
    std::error_code error;
    for (fs::path at = fs::canonical(device, error); !error && at.has_relative_path();
         at = at.parent_path()) {
        if (fs::exists(at / "idVendor", error) && fs::exists(at / "idProduct", error))
            return at;
    }
    return {};
}

void addIfKnown(std::vector<PortDetail>& details, const char* label, std::string value) {
    if (!value.empty())
        details.push_back({label, std::move(value)});
}

std::string byIdName(const std::string& byIdDir, const fs::path& device) {
    std::error_code error;
    for (fs::directory_iterator it(byIdDir, error), end; !error && it != end; it.increment(error)) {
        std::error_code same;
        if (fs::equivalent(it->path(), device, same))
            return it->path().string();
    }
    return {};
}

} // namespace

std::vector<PortDetail> describePosixPort(const std::string& port,
                                          const PortDetailSources& sources) {
    std::vector<PortDetail> details;
    try {
        std::error_code error;
        if (fs::is_symlink(fs::symlink_status(port, error)))
            addIfKnown(details, "target", fs::read_symlink(port, error).string());
        const fs::path devicePath = fs::canonical(port, error);
        if (error)
            return details;
        const fs::path sysfsDevice =
            fs::path(sources.sysClassTty) / devicePath.filename() / "device";
        if (fs::exists(sysfsDevice, error)) {
            addIfKnown(details, "driver",
                       fs::read_symlink(sysfsDevice / "driver", error).filename().string());
            if (const fs::path usb = usbDevice(sysfsDevice); !usb.empty()) {
                addIfKnown(details, "usb",
                           firstLine(usb / "idVendor") + ":" + firstLine(usb / "idProduct"));
                addIfKnown(details, "serial", firstLine(usb / "serial"));
                addIfKnown(details, "product", firstLine(usb / "product"));
            }
        }
        addIfKnown(details, "by-id", byIdName(sources.serialByIdDir, devicePath));
    } catch (const std::exception&) {
        // Allocation or path conversion failures: the details found so far stand.
    }
    return details;
}

std::vector<PortDescription> describeSerialPorts() {
    std::vector<PortDescription> ports;
    for (std::string& port : listSerialPorts()) {
        std::vector<PortDetail> details = describePosixPort(port, PortDetailSources{});
        ports.push_back({std::move(port), std::move(details)});
    }
    return ports;
}
