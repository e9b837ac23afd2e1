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
// The two ways a link is lost are two Lines, so the unplug scenario runs for each.
template <RfcommModule::LinkLoss Loss> struct RfcommLine {
    using Module = RfcommModule;
    using SilentLine = RfcommModule;

    static std::unique_ptr<Module> module(bool answerCommands) {
        RfcommModule::Options options;
        options.answerCommands = answerCommands;
        options.linkLoss = Loss;
        return std::make_unique<Module>(options);
    }
    static std::unique_ptr<SilentLine> silentLine() {
        RfcommModule::Options options;
        options.silentLine = true;
        return std::make_unique<SilentLine>(options);
    }
    static std::string portName(const Module& module) { return module.devicePath(); }
    // A bound rfcomm port stays after a lost link; only this process can hold it.
    static bool released(const Module& module) {
        return descriptorsOnDevice(module.devicePath()) == 0;
    }

    static constexpr int kWriteTimedOut = ETIMEDOUT;
    static constexpr int kCloseCycles = 40; // every open is a new RFCOMM link
};

using RfcommModuleCloses = RfcommLine<RfcommModule::LinkLoss::ModuleCloses>;
using RfcommControllerDown = RfcommLine<RfcommModule::LinkLoss::ControllerGoesDown>;

struct RfcommLineNames {
    template <typename Line> static std::string GetName(int) {
        return std::is_same_v<Line, RfcommModuleCloses> ? "RfcommModuleCloses"
                                                        : "RfcommControllerDown";
    }
};
