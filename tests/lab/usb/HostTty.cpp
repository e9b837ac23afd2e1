// SPDX-License-Identifier: GPL-3.0-or-later
#include "HostTty.h"

#include "ConfigfsGadget.h"
#include "TtyArrivals.h"

#include <filesystem>
#include <stdexcept>
#include <thread>

namespace fs = std::filesystem;
using namespace std::chrono;

namespace {

constexpr const char* kGadgetController = "dummy_udc.";
constexpr const char* kHostController = "/sys/devices/platform/dummy_hcd.";

// The nearest folder at or above `device` that is a USB device (has a devnum).
std::optional<int> usbDeviceNumber(fs::path at) {
    std::error_code error;
    // Stops short of the filesystem root; interface folders lack devnum and idVendor, so the first
    // folder with both is the device. std::stoi throws if devnum is empty or not a number.
    for (; at.has_relative_path(); at = at.parent_path()) {
        if (fs::exists(at / "devnum", error) && fs::exists(at / "idVendor", error))
            return std::stoi(readAttribute(at / "devnum"));
    }
    return std::nullopt;
}

} // namespace

// The gadget controller's number picks the host controller: "dummy_udc.0" gives
// /sys/devices/platform/dummy_hcd.0, whose root hub child "usbN" holds the bus number in busnum.
int hostBusOf(const std::string& udc) {
    if (!udc.starts_with(kGadgetController))
        throw std::runtime_error(udc + " is not one of dummy_hcd's controllers");
    const fs::path controller = kHostController + udc.substr(std::string(kGadgetController).size());
    std::error_code error;
    // Any filesystem error, from the iteration or from exists(), ends the search and leads to the
    // throw below.
    for (fs::directory_iterator it(controller, error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.starts_with("usb") && fs::exists(it->path() / "busnum", error))
            return std::stoi(readAttribute(it->path() / "busnum"));
    }
    throw std::runtime_error("no host controller beside " + udc);
}

std::optional<HostTty> hostTtyOn(int bus) {
    std::error_code error;
    // Bus 3 gives "3-", which a folder of bus 13 ("13-1") does not start with.
    const std::string busPrefix = std::to_string(bus) + "-";
    for (fs::directory_iterator it("/sys/class/tty", error), end; !error && it != end;
         it.increment(error)) {
        std::error_code noDevice;
        const fs::path device = fs::canonical(it->path() / "device", noDevice);
        // ttys without a device link, such as virtual consoles, are skipped.
        if (noDevice)
            continue;
        // .../usbB/B-P/B-P:C.I (cdc_acm's interface) or one level deeper
        // (a USB serial driver's port): a folder named "B-..." on the way.
        bool onBus = false;
        for (const fs::path& part : device)
            onBus = onBus || part.string().starts_with(busPrefix);
        if (!onBus)
            continue;
        // The first tty found on the bus is returned, in the directory's order.
        if (const std::optional<int> number = usbDeviceNumber(device))
            return HostTty{it->path().filename().string(), *number};
    }
    return std::nullopt;
}

HostTty waitForNewHostTty(int bus, std::optional<int> before, TtyArrivals& arrivals,
                          milliseconds timeout) {
    const auto deadline = steady_clock::now() + timeout;
    for (;;) {
        // sysfs names the tty before it can be opened; its add uevent says when it can.
        const std::optional<HostTty> now = hostTtyOn(bus);
        // With `before` empty any device counts as new; with `before` 4, a tty of device 4 is the
        // old one still listed and is skipped. Each check gives the uevent 10 ms.
        if (now && now->deviceNumber != before && arrivals.waitFor(now->name, milliseconds(10)))
            return *now;
        if (steady_clock::now() > deadline)
            throw std::runtime_error("no new tty on USB bus " + std::to_string(bus));
        // A new device whose uevent hasn't come yet already waited 10 ms in waitFor, so only the
        // other cases sleep.
        if (!now || now->deviceNumber == before)
            std::this_thread::sleep_for(milliseconds(10));
    }
}

bool waitForNoHostTty(int bus, milliseconds timeout) {
    const auto deadline = steady_clock::now() + timeout;
    // Looks every 10 ms; false means a tty was still seen after the deadline passed.
    while (hostTtyOn(bus)) {
        if (steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(milliseconds(10));
    }
    return true;
}
