// SPDX-License-Identifier: GPL-3.0-or-later
#include "FuzzInput.h"
#include "LineText.h"
#include "ModuleCommands.h"

// A name is Latin-1 exactly when it survives the trip to the line and back unchanged.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::u16string name = fuzzInputAsText(data, size);
    const bool roundTrips = lineBytesToText(textToLineBytes(name)) == name;
    FUZZ_CHECK(ModuleCommands::isLatin1Name(name) == roundTrips);
    const std::u16string command = ModuleCommands::setName(name);
    FUZZ_CHECK(command.size() == name.size() + 7);
    FUZZ_CHECK(command.compare(0, 7, u"AT+NAME") == 0 &&
               command.compare(7, name.size(), name) == 0);
    return 0;
}
