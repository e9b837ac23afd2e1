// SPDX-License-Identifier: GPL-3.0-or-later
#include "CommandSetLimits.h"

#include "CrLfCommands.h"
#include "ModuleCommands.h"
#include "ModuleRates.h"
#include "OkPlusCommands.h"

#include <algorithm>
#include <vector>

namespace CommandSetLimits {

namespace {

// Checks a name, PIN or module rate against a command set's rules and gives the refusal text, or
// nothing when the value is allowed. Checks every set shares come first (Latin-1 names, PINs of
// digits), then the set's own. Rates are looked up in the set's table, or in all tables merged
// when no set is known. This rate is refused for OK+ before any lookup and is also left out of the
// rates its refusal lists.
constexpr int kOkPlusUnsafeRate = 1200;

// The window's texts are ASCII.
std::string ascii(std::u16string_view text) {
    return {text.begin(), text.end()};
}

std::string listed(std::vector<int> rates) {
    std::sort(rates.begin(), rates.end());
    std::string text;
    for (std::size_t i = 0; i < rates.size(); ++i)
        text += (i == 0 ? "" : i + 1 == rates.size() ? " or " : ", ") + std::to_string(rates[i]);
    return text;
}

template <typename Rates> std::vector<int> ratesOf(const Rates& rates) {
    return {rates.begin(), rates.end()};
}

} // namespace

std::optional<std::string> nameRefusal(CommandSet set, std::u16string_view name) {
    if (!ModuleCommands::isLatin1Name(name))
        return ascii(ModuleCommands::kNameNotLatin1);
    // Only the CR LF set refuses CR or LF inside a name.
    if (set == CommandSet::CrLf && name.find_first_of(u"\r\n") != std::u16string_view::npos)
        return "a name for the CR LF command set can't hold CR or LF: either would end the "
               "command there";
    return std::nullopt;
}

std::optional<std::string> pinRefusal(CommandSet set, std::u16string_view pin) {
    if (!ModuleCommands::isValidPin(pin))
        return ascii(ModuleCommands::kPinNotANumber);
    if (set == CommandSet::OkPlus && !OkPlusCommands::isValidPin(pin))
        return "the OK+ command set takes a PIN of exactly 6 digits, not " +
               std::to_string(pin.size());
    return std::nullopt;
}

std::vector<int> moduleRates(std::optional<CommandSet> set) {
    std::vector<int> rates;
    // With no set the three tables are joined; sort then unique keeps a rate found in several
    // tables once.
    if (!set || set == CommandSet::Plain)
        rates = ratesOf(ModuleRates::kRates);
    if (!set || set == CommandSet::CrLf)
        rates.insert(rates.end(), CrLfCommands::kRates.begin(), CrLfCommands::kRates.end());
    if (!set || set == CommandSet::OkPlus)
        rates.insert(rates.end(), OkPlusCommands::kRates.begin(), OkPlusCommands::kRates.end());
    std::sort(rates.begin(), rates.end());
    rates.erase(std::unique(rates.begin(), rates.end()), rates.end());
    return rates;
}

std::optional<std::string> rateRefusal(CommandSet set, int rate) {
    if (set == CommandSet::OkPlus && rate == kOkPlusUnsafeRate)
        return "1200 baud is refused for the OK+ command set: its makers say that at 1200 "
               "a module of this set takes no more commands until it is reset by hand";
    std::vector<int> rates = moduleRates(set);
    // Keeps 1200 out of the rates the refusal text offers; 1200 itself was refused above.
    if (set == CommandSet::OkPlus)
        std::erase(rates, kOkPlusUnsafeRate);
    if (std::find(rates.begin(), rates.end(), rate) != rates.end())
        return std::nullopt;
    // For OK+ and 1200 this line is never reached; for another set and rate 7, the text lists that
    // set's sorted rates, then ", not 7".
    return "the module's rate in " + std::string(commandSetLabel(set)) + " is one of " +
           listed(rates) + ", not " + std::to_string(rate);
}

} // namespace CommandSetLimits
