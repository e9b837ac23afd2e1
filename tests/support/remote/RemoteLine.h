// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "RemoteModule.h"

#include <memory>
#include <string>

// The far end of the port scenarios on Windows: a module that module-remote plays
// on the Linux side of Wine, reached as COM7 (COM1 is often a real port and COM9
// is kept missing); a bare line there whose far end never reads.
struct RemoteLine {
    using Module = RemoteModule;
    using SilentLine = RemoteModule;
    static constexpr const char* kPort = "COM7";

    static std::unique_ptr<Module> module(bool answerCommands) {
        RemoteModule::Options options;
        options.answerCommands = answerCommands;
        return std::make_unique<Module>(kPort, options);
    }
    static std::string portName(const Module& module) { return module.portName(); }

    static std::unique_ptr<SilentLine> silentLine() {
        RemoteModule::Options options;
        options.silentLine = true;
        return std::make_unique<SilentLine>(kPort, options);
    }

    static constexpr int kWriteTimedOut = 1460; // ERROR_TIMEOUT
    static constexpr int kCloseCycles = 60;     // a Wine round trip is slow
};
