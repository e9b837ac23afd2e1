// SPDX-License-Identifier: GPL-3.0-or-later
#include "LabModule.h"

#include "ProcessState.h"
#include "TtyArrivals.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

using namespace std::chrono;

namespace {
// A TCG guest enumerates a USB device in well under this.
constexpr auto kPlugInTime = seconds(30);

bool isAdapter(const std::string& name) {
    return name.starts_with("ttyUSB");
}
} // namespace

LabModule::LabModule(const std::string& name, Options options)
    : LabModule(name, options, startPlugIn(name)) {}

// The replug happens in RemoteModule's constructor, so what tells it starts before.
LabModule::LabModule(std::string name, Options options, PlugIn plugIn)
    : RemoteModule(std::move(name), options) {
    if (isAdapter(portName()))
        waitForNewAdapter(plugIn);
}

LabModule::~LabModule() = default;

LabModule::PlugIn LabModule::startPlugIn(const std::string& name) {
    if (!isAdapter(name))
        return {};
    return {adapterNumber(name), std::make_unique<TtyArrivals>()};
}

std::optional<int> LabModule::adapterNumber(const std::string& name) {
    // device -> the port of the USB serial driver; two up, the USB device itself.
    std::ifstream file("/sys/class/tty/" + name + "/device/../../devnum");
    int number = 0;
    if (file >> number)
        return number;
    return std::nullopt;
}

void LabModule::waitForNewAdapter(PlugIn& plugIn) {
    // The node and the sysfs folder come before the tty can be opened; its add uevent
    // comes after (TtyArrivals).
    if (!plugIn.arrivals->waitFor(portName(), kPlugInTime))
        throw std::runtime_error("the guest did not get " + portName() + " back");
    const std::optional<int> now = adapterNumber(portName());
    if (!now || now == plugIn.adapterBefore)
        throw std::runtime_error(portName() + " came back, but not as a new USB device");
}

void LabModule::plugBackIn() {
    PlugIn plugIn = startPlugIn(portName());
    request("plug " + portName());
    waitForNewAdapter(plugIn);
}

bool LabModule::waitForHostOpen(bool open, milliseconds timeout) {
    return waitForDescriptorsOnDevice(devicePath(), open, timeout);
}

long long LabModule::chipRate() {
    return std::stoll(request("chiprate " + portName()));
}

LabModule::ModemLines LabModule::modemLines() {
    std::istringstream reply(request("modemlines " + portName()));
    int dtr = -1, rts = -1;
    if (!(reply >> dtr >> rts))
        throw std::runtime_error("lab-host: bad modem lines");
    return {dtr == 1, rts == 1};
}
