// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "LabModule.h"
#include "ProcessState.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <string>

// The far end of the port scenarios in the lab guest: a module that the lab's host
// plays behind one of the guest's serial devices, which the kernel's own drivers
// run (8250 for the UART, ftdi_sio for the USB adapter).
struct Uart {
    static constexpr const char* kName = "ttyS1";
    static constexpr const char* kTestName = "Uart8250";
};
struct UsbAdapter {
    static constexpr const char* kName = "ttyUSB0";
    static constexpr const char* kTestName = "FtdiAdapter";
};

template <class Device> struct LabLineBase {
    using Module = LabModule;
    using LabDevice = Device;

    static std::unique_ptr<Module> module(bool answerCommands) {
        LabModule::Options options;
        options.answerCommands = answerCommands;
        return std::make_unique<Module>(Device::kName, options);
    }
    static std::string portName(const Module& module) { return module.devicePath(); }
    // An unplugged adapter's node is gone: a descriptor left on it reads as deleted.
    static bool released(const Module& module) {
        return descriptorsOnDevice(module.devicePath()) == 0;
    }

    static constexpr int kWriteTimedOut = ETIMEDOUT;
    static constexpr int kCloseCycles = 40; // an emulated machine is slow
};

template <class Device> struct LabLine : LabLineBase<Device> {};

// The 16550's far end can stop reading: QEMU then holds the byte in the transmit
// register and the guest's write waits, as on a real line nobody reads.
template <> struct LabLine<Uart> : LabLineBase<Uart> {
    using SilentLine = LabModule;
    static std::unique_ptr<SilentLine> silentLine() {
        LabModule::Options options;
        options.silentLine = true;
        return std::make_unique<SilentLine>(Uart::kName, options);
    }
};
// The USB adapter has no silent line: QEMU's emulated adapter waits for its far end
// to take every byte and would stop the whole guest with it.

// Both devices, for the typed tests, each named by its driver.
using LabLines = testing::Types<LabLine<Uart>, LabLine<UsbAdapter>>;
struct LabLineNames {
    template <typename Line> static std::string GetName(int) { return Line::LabDevice::kTestName; }
};
