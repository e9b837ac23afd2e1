// SPDX-License-Identifier: GPL-3.0-or-later
#include "PosixPortList.h"

#include "SerialCorePort.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// The kernel writes '/' in a device name as '!' in sysfs ("tty!x" is /dev/tty/x).
std::string deviceName(std::string sysfsName) {
    std::replace(sysfsName.begin(), sysfsName.end(), '!', '/');
    return sysfsName;
}

bool isListedTty(const fs::path& entry, const std::string& devicePath) {
    std::error_code error;
    const std::string name = entry.filename().string();
    // A bound rfcomm port has no parent device while its link is down.
    if (name.starts_with("rfcomm")) {
        return true;
    }
    if (!fs::exists(fs::symlink_status(entry / "device", error))) {
        return false; // virtual consoles, pseudo-terminals, the console itself
    }
    if (!isSerialCorePort(entry / "device")) {
        return true;
    }
    return hasUart(entry, devicePath);
}

void addTtys(const std::string& sysClassTty, const std::string& devDir,
             std::vector<std::string>& ports) {
    std::error_code error;
    for (fs::directory_iterator it(sysClassTty, error), end; !error && it != end;
         it.increment(error)) {
        const std::string path = devDir + "/" + deviceName(it->path().filename().string());
        if (isListedTty(it->path(), path)) {
            ports.push_back(path);
        }
    }
}

void addRegisteredLinks(const std::string& folder, std::vector<std::string>& ports) {
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        struct stat target {};
        const std::string path = it->path().string();
        if (it->is_symlink(error) && stat(path.c_str(), &target) == 0 && S_ISCHR(target.st_mode)) {
            ports.push_back(path);
        }
    }
}

} // namespace

std::vector<std::string> listSerialPorts(const PortListSources& sources) {
    std::vector<std::string> ports;
    try {
        addTtys(sources.sysClassTty, sources.devDir, ports);
        addRegisteredLinks(sources.runtimeSerialDir.empty() ? userSerialRuntimeDir()
                                                            : sources.runtimeSerialDir,
                           ports);
    } catch (const std::exception&) {
        // Allocation or path conversion failures: the ports found so far stand.
    }
    sortPortNames(ports);
    return ports;
}

std::vector<std::string> listSerialPorts() {
    return listSerialPorts(PortListSources{});
}
