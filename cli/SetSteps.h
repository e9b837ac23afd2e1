// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "CommandSet.h"
#include "ModuleDialogue.h"

#include <functional>
#include <optional>
#include <string>

// What set was asked to set, decoded and checked before anything is sent.
struct SetValues {
    std::optional<std::u16string> name;
    std::optional<std::u16string> pin;
    std::optional<int> moduleRate;
};

// Each command set's way of setting them, in this order: name, PIN, module rate;
// each reply checked for exactly what the set answers when it did what was asked,
// the value read back where the set can report it. The first failure ends it.
ExitStatus setOnPlain(ModuleDialogue& dialogue, const SetValues& values);
ExitStatus setOnCrLf(ModuleDialogue& dialogue, const SetValues& values);
ExitStatus setOnOkPlus(ModuleDialogue& dialogue, const SetValues& values);

// A reply in the form of `actual`'s set, not of the set the commands were for: said
// with what it did (`done`), and nothing more is sent. With --command-set given that
// is OtherCommandSet; after auto, which took the module for another set, NoReply.
ExitStatus revealedSet(ModuleDialogue& dialogue, const std::u16string& reply, CommandSet actual,
                       const std::string& done);

// Asks `query` and checks the value `read` finds in its reply against `expected`.
ExitStatus readBack(ModuleDialogue& dialogue, const std::u16string& query,
                    const std::function<std::optional<std::u16string>(const std::u16string&)>& read,
                    const std::u16string& expected);
