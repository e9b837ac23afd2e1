// SPDX-License-Identifier: GPL-3.0-or-later
#include "FuzzInput.h"
#include "ModuleCommands.h"

#include <algorithm>

namespace {
// An independent model: all ASCII digits, and after dropping leading zeros at
// most ten digits that compare no greater than "2147483647" as text.
bool modelAccepts(const std::u16string& pin) {
    if (pin.empty() ||
        !std::all_of(pin.begin(), pin.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; }))
        return false;
    const std::u16string significant =
        pin.substr(std::min(pin.find_first_not_of(u'0'), pin.size()));
    const std::u16string largest = u"2147483647";
    if (significant.size() != largest.size())
        return significant.size() < largest.size();
    return significant <= largest;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::u16string pin = fuzzInputAsText(data, size);
    const bool accepted = ModuleCommands::isValidPin(pin);
    FUZZ_CHECK(accepted == modelAccepts(pin));
    if (accepted)
        FUZZ_CHECK(ModuleCommands::setPin(pin) == u"AT+PIN" + pin);
    return 0;
}
