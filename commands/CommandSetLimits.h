// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "CommandSet.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What each command set can be given, checked before anything is sent: the reason a
// value is refused (plain ASCII text), or nothing when it can go out.
namespace CommandSetLimits {

// Every set: one byte per character; the CR LF set also no CR or LF, which would end
// the command early and start another.
std::optional<std::string> nameRefusal(CommandSet set, std::u16string_view name);
// Every set: ASCII digits (this program's own set up to 2147483647); the "OK+" set
// exactly six.
std::optional<std::string> pinRefusal(CommandSet set, std::u16string_view pin);
// The set's own rate table; the "OK+" set never 1200, where such a module takes no
// more commands until it is reset by hand.
std::optional<std::string> rateRefusal(CommandSet set, int rate);

// The rates a module of `set` can run at (nothing: of any set), lowest first, 1200 on
// the "OK+" set included: a module may have been left there.
std::vector<int> moduleRates(std::optional<CommandSet> set);

} // namespace CommandSetLimits
