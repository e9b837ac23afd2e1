// SPDX-License-Identifier: GPL-3.0-or-later
#include "LabModule.h"

#include "ProcessState.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

using namespace std::chrono;

namespace {
// A TCG guest enumerates a USB device in well under this.
constexpr auto kPlugInTime = seconds(30);

bool isAdapter(const std::string& name) {
    return name.starts_with("ttyUSB");
}
} // namespace

LabModule::LabModule(const std::string& name, Options options)
    : LabModule(name, options, adapterNumber(name)) {}

LabModule::LabModule(std::string name, Options options, std::optional<int> adapterBefore)
    : RemoteModule(std::move(name), options) {
    if (isAdapter(portName()))
        waitForNewAdapter(adapterBefore);
}

std::optional<int> LabModule::adapterNumber(const std::string& name) {
    // device -> the port of the USB serial driver; two up, the USB device itself.
    std::ifstream file("/sys/class/tty/" + name + "/device/../../devnum");
    int number = 0;
    if (file >> number)
        return number;
    return std::nullopt;
}

void LabModule::waitForNewAdapter(std::optional<int> before) {
    const auto deadline = steady_clock::now() + kPlugInTime;
    for (;;) {
        const std::optional<int> now = adapterNumber(portName());
        if (now && now != before && std::filesystem::exists(devicePath()))
            return;
        if (steady_clock::now() > deadline)
            throw std::runtime_error("the guest did not get " + portName() + " back");
        std::this_thread::sleep_for(milliseconds(20));
    }
}

void LabModule::plugBackIn() {
    const std::optional<int> before = adapterNumber(portName());
    request("plug " + portName());
    waitForNewAdapter(before);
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
