// SPDX-License-Identifier: GPL-3.0-or-later
#include "CommandSet.h"

#include <array>

namespace {
// One table maps each CommandSet to its command-line and JSON name and to its label for messages;
// each lookup scans it in order.
struct Named {
    CommandSet set;
    std::string_view name;
    std::string_view label;
};
constexpr std::array<Named, 3> kNames{{
    {CommandSet::Plain, "plain", "this program's own command set"},
    {CommandSet::CrLf, "crlf", "the CR LF command set"},
    {CommandSet::OkPlus, "okplus", "the OK+ command set"},
}};

const Named& named(CommandSet set) {
    for (const Named& each : kNames) {
        if (each.set == set)
            return each;
    }
    // A value not in the table falls back to the first entry, plain's name and label.
    return kNames.front();
}
} // namespace

std::string_view commandSetName(CommandSet set) {
    return named(set).name;
}

std::string_view commandSetLabel(CommandSet set) {
    return named(set).label;
}

std::optional<CommandSet> commandSetNamed(std::string_view name) {
    for (const Named& each : kNames) {
        if (each.name == name)
            return each.set;
    }
    // Names match exactly, so "CRLF" or "Plain" find no set.
    return std::nullopt;
}
