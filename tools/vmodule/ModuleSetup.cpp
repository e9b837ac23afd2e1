// SPDX-License-Identifier: GPL-3.0-or-later
#include "ModuleSetup.h"

#include "CrLfCommandSet.h"
#include "OkPlusCommandSet.h"
#include "PlainCommandSet.h"
#include "RuntimeLink.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace {

constexpr std::string_view kDefaultName = "quenlo-vmodule";
constexpr std::string_view kDefaultPin = "1234";
// Each default is used only when the matching option is an empty string; the address here already
// has the 12-hex-digit form isAddress wants.
constexpr std::string_view kDefaultAddress = "98D331FD1234";

// Plain breaks out to the return below, so a value outside the enumerators also gets Plain's
// version.
std::string_view defaultVersion(ModuleCommandSet set) {
    switch (set) {
    case ModuleCommandSet::CrLf:
        return CrLfCommandSet::kFirmware;
    case ModuleCommandSet::OkPlus:
        return OkPlusCommandSet::kFirmware;
    case ModuleCommandSet::Plain:
        break;
    }
    return PlainCommandSet::kFirmware;
}

std::string orDefault(const std::string& given, std::string_view fallback) {
    // Empty means "not given", so an option can't ask for an empty name, PIN, version or address.
    return given.empty() ? std::string(fallback) : given;
}

bool isAddress(std::string_view address) {
    // Either letter case passes; initialState upper-cases the address afterwards.
    return address.size() == 12 && std::ranges::all_of(address, [](char c) {
               return std::isxdigit(static_cast<unsigned char>(c)) != 0;
           });
}

} // namespace

VirtualModule::Options checkedOptions(VirtualModule::Options options) {
    // A stored rate of 0 means "the module's rate" (see initialState), so only a negative one is
    // refused.
    if (options.moduleBaudRate <= 0 || options.storedBaudRate < 0) {
        throw std::invalid_argument("The module's baud rate must be positive");
    }
    if (!options.linkName.empty() && !RuntimeLink::isValidName(options.linkName)) {
        throw std::invalid_argument("Invalid link name: \"" + options.linkName + "\"");
    }
    if (!options.address.empty() && !isAddress(options.address)) {
        throw std::invalid_argument("An address is 12 hex digits, not \"" + options.address + "\"");
    }
    // Only the OkPlus set restricts the PIN and the stored rate; an empty PIN is let through
    // because initialState then uses that set's default.
    if (options.commandSet == ModuleCommandSet::OkPlus) {
        if (!options.pin.empty() && !OkPlusCommandSet::isPin(options.pin)) {
            throw std::invalid_argument("A PIN of the OK+ command set is 6 digits, not \"" +
                                        options.pin + "\"");
        }
        // Checked through initialState so a stored rate of 0 is tested as the module's rate it
        // turns into.
        if (!OkPlusCommandSet::codeOfRate(initialState(options).storedRate)) {
            throw std::invalid_argument("The OK+ command set has no code for the stored rate");
        }
    }
    return options;
}

ModuleState initialState(const VirtualModule::Options& options) {
    ModuleState state;
    state.name = orDefault(options.name, kDefaultName);
    state.pin = orDefault(options.pin, options.commandSet == ModuleCommandSet::OkPlus
                                           ? OkPlusCommandSet::kDefaultPin
                                           : kDefaultPin);
    state.version = orDefault(options.version, defaultVersion(options.commandSet));
    state.address = orDefault(options.address, kDefaultAddress);
    // Upper-cased so the state keeps ModuleState's form whatever case the option used.
    std::ranges::transform(state.address, state.address.begin(), [](char c) {
        return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    });
    // A module given only its running rate stores that same rate.
    state.storedRate =
        options.storedBaudRate != 0 ? options.storedBaudRate : options.moduleBaudRate;
    return state;
}
