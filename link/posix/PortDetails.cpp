// SPDX-License-Identifier: GPL-3.0-or-later
#include "PortDetails.h"

#include "PosixPortDetails.h"
#include "TtyDrivers.h"

#include <fstream>
#include <sstream>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// An empty string comes back when the file is missing or unreadable, and addIfKnown then leaves
// that detail out.
std::string firstLine(const fs::path& file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

// The nearest folder at or above the tty's device that describes a USB device.
fs::path usbDevice(const fs::path& device) {
    std::error_code error;
    // The walk climbs from the resolved device folder one level at a time. It ends at the root,
    // where has_relative_path() is false, or at the first filesystem error, and gives an empty
    // path when no USB folder was found.
    for (fs::path at = fs::canonical(device, error); !error && at.has_relative_path();
         at = at.parent_path()) {
        // A folder counts only when it holds both files, so folders that lack them are passed over
        // on the way up.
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
    // A failing entry uses its own error code and is only skipped. An error while iterating ends
    // the scan. The first link that resolves to the same file as the device is returned as its
    // full path.
    for (fs::directory_iterator it(byIdDir, error), end; !error && it != end; it.increment(error)) {
        std::error_code same;
        if (fs::equivalent(it->path(), device, same))
            return it->path().string();
    }
    return {};
}

// The driver of the tty whose sysfs folder is `ttyFolder` (from its `dev`,
// "major:minor"); empty when unknown.
std::string sysfsTtyDriverName(const fs::path& ttyFolder, const std::string& driverTable) {
    // Input that is not "number:number", including a missing `dev` file, gives an empty name, and
    // that never matches a driver.
    unsigned major = 0, minor = 0;
    char colon = 0;
    std::istringstream number(firstLine(ttyFolder / "dev"));
    if (!(number >> major >> colon >> minor) || colon != ':')
        return {};
    return ttyDriverName(major, minor, driverTable);
}

} // namespace

bool isPosixBluetoothLink(const std::string& port, const PortDetailSources& sources) {
    try {
        std::error_code error;
        // Resolving the path turns a link into the kernel's tty name, which is also the name of
        // its sysfs folder.
        const fs::path devicePath = fs::canonical(port, error);
        return !error && sysfsTtyDriverName(fs::path(sources.sysClassTty) / devicePath.filename(),
                                            sources.ttyDrivers) == kRfcommDriver;
    } catch (const std::exception&) {
        return false;
    }
}

bool isBluetoothLink(const std::string& port) {
    return isPosixBluetoothLink(port, PortDetailSources{});
}

std::vector<PortDetail> describePosixPort(const std::string& port,
                                          const PortDetailSources& sources) {
    std::vector<PortDetail> details;
    try {
        std::error_code error;
        // The link is reported as written, before resolution, so a registered name shows what it
        // points to.
        if (fs::is_symlink(fs::symlink_status(port, error)))
            addIfKnown(details, "target", fs::read_symlink(port, error).string());
        const fs::path devicePath = fs::canonical(port, error);
        // A port that can't be resolved keeps only its "target" detail, if it had one.
        if (error)
            return details;
        const fs::path ttyFolder = fs::path(sources.sysClassTty) / devicePath.filename();
        const fs::path sysfsDevice = ttyFolder / "device";
        if (sysfsTtyDriverName(ttyFolder, sources.ttyDrivers) == kRfcommDriver) {
            // The kernel keeps a bound port's far end in the tty's own attributes;
            // its `device`, while the link is up, is only the radio connection.
            addIfKnown(details, "driver", kRfcommDriver);
            addIfKnown(details, "address", firstLine(ttyFolder / "address"));
            addIfKnown(details, "channel", firstLine(ttyFolder / "channel"));
        } else if (fs::exists(sysfsDevice, error)) {
            // The driver's name is the last part of the path that the `driver` link points to.
            addIfKnown(details, "driver",
                       fs::read_symlink(sysfsDevice / "driver", error).filename().string());
            if (const fs::path usb = usbDevice(sysfsDevice); !usb.empty()) {
                // The USB identity is reported as "vendor:product", read from the nearest USB
                // device folder above the tty.
                addIfKnown(details, "usb",
                           firstLine(usb / "idVendor") + ":" + firstLine(usb / "idProduct"));
                addIfKnown(details, "serial", firstLine(usb / "serial"));
                addIfKnown(details, "product", firstLine(usb / "product"));
            }
        }
        // The by-id name is looked for whatever kind of tty this is, rfcomm included.
        addIfKnown(details, "by-id", byIdName(sources.serialByIdDir, devicePath));
    } catch (const std::exception&) {
        // Allocation or path conversion failures: the details found so far stand.
    }
    return details;
}

std::vector<PortDescription> describeSerialPorts() {
    std::vector<PortDescription> ports;
    // Each port keeps the order that listSerialPorts() returned.
    for (std::string& port : listSerialPorts()) {
        std::vector<PortDetail> details = describePosixPort(port, PortDetailSources{});
        ports.push_back({std::move(port), std::move(details)});
    }
    return ports;
}
