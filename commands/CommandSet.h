// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string_view>

// The three command sets serial Bluetooth modules of this kind come with.
enum class CommandSet {
    Plain, // this program's own: no line end, a pause ends a command; "AT+NAME<name>"
    CrLf,  // each command ended by CR LF; "AT+NAME=<name>", queries "AT+NAME?"
    OkPlus // no line end; answers "OK+Set:<value>" and "OK+Get:<value>" (many BLE modules)
};

// "plain", "crlf", "okplus": the names on the command line and in JSON.
std::string_view commandSetName(CommandSet set);
std::optional<CommandSet> commandSetNamed(std::string_view name);
// "this program's own command set", "the CR LF command set", "the OK+ command set".
std::string_view commandSetLabel(CommandSet set);
