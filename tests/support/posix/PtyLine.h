// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ProcessState.h"
#include "PtyPair.h"
#include "VirtualModule.h"

#include <cerrno>
#include <memory>
#include <string>

// The far end of the port scenarios on POSIX: the virtual module in this process,
// on a pseudo-terminal; a bare pseudo-terminal whose master never reads.
struct PtyLine {
    using Module = VirtualModule;
    using SilentLine = PtyPair;

    static std::unique_ptr<Module> module(bool answerCommands) {
        VirtualModule::Options options;
        options.answerCommands = answerCommands;
        return std::make_unique<Module>(options);
    }
    static std::string portName(const Module& module) { return module.devicePath(); }
    static bool released(const Module& module) {
        return openDescriptorsOn(module.devicePath()) == 0;
    }

    static std::unique_ptr<SilentLine> silentLine() { return std::make_unique<SilentLine>(); }
    static std::string portName(const SilentLine& line) { return line.slavePath(); }

    static constexpr int kWriteTimedOut = ETIMEDOUT;
    static constexpr int kCloseCycles = 200;
};
