// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ProcessState.h"
#include "RfcommModule.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <string>

// The far end of the port scenarios over the guest's Bluetooth link: /dev/rfcomm0,
// which the kernel's rfcomm tty runs, with the module side on the other controller.
// A lost link is the module's side closing it.
struct RfcommLine {
    using Module = RfcommModule;

    static std::unique_ptr<Module> module(bool answerCommands) {
        RfcommModule::Options options;
        options.answerCommands = answerCommands;
        return std::make_unique<Module>(options);
    }
    static std::string portName(const Module& module) { return module.devicePath(); }
    // A bound rfcomm port stays after a lost link; only this process can hold it.
    static bool released(const Module& module) {
        return descriptorsOnDevice(module.devicePath()) == 0;
    }

    static constexpr int kWriteTimedOut = ETIMEDOUT;
    // Fewer than on a cable: each cycle brings a radio link up and takes it down, and
    // each open first waits for the kernel to let go of the link before.
    static constexpr int kCloseCycles = 20;
};

struct RfcommLineNames {
    template <typename Line> static std::string GetName(int) { return "Rfcomm"; }
};
