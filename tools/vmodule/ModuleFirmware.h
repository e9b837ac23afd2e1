// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "CrLfCommandSet.h"
#include "HeldLine.h"
#include "ModuleProtocol.h"
#include "ModuleState.h"
#include "OkPlusCommandSet.h"
#include "VirtualModule.h"

#include <mutex>
#include <optional>
#include <string>
#include <vector>

// The played module's firmware: what it holds and how it answers the commands the
// quiet gap frames, in the command set it plays. take() is for the module's reader
// thread alone; the rest may be called from any thread.
class ModuleFirmware {
public:
    struct Answer {
        std::string line; // CrLf: the line taken, its CR LF included; else empty
        std::optional<ModuleProtocol::Reply> reply;
    };

    // For checked options (checkedOptions).
    explicit ModuleFirmware(const VirtualModule::Options& options);

    // One framed command, `understood` false when it came at another rate than the
    // module's, which runs at `rateNow`. What the module answers, in order; a module
    // that doesn't answer (Options::answerCommands false) changes nothing either.
    std::vector<Answer> take(const std::string& command, bool understood, int rateNow);

    ModuleState state() const;
    // The rate the module runs at after it is switched off and on.
    int rateAfterPowerCycle(int rateNow) const;

private:
    std::optional<ModuleProtocol::Reply> replyTo(const std::string& command, int rateNow);

    const VirtualModule::CommandSet m_set;
    const bool m_answers;
    const CrLfCommandSet::Firmware m_crLf;
    const OkPlusCommandSet::Firmware m_okPlus;
    const bool m_keepsRate;
    HeldLine m_heldLine; // CrLf
    mutable std::mutex m_mutex;
    ModuleState m_state;
};
