// SPDX-License-Identifier: GPL-3.0-or-later
#include "ModuleSession.h"

#include "ModuleCommands.h"

#include <utility>

ModuleSession::ModuleSession(TComPort& port, SayRefusal sayRefusal)
    : m_port(port), m_sayRefusal(std::move(sayRefusal)) {}

void ModuleSession::probe() {
    m_port.writeStr(ModuleCommands::probe());
}

bool ModuleSession::linkIsOpen() {
    if (m_port.connected())
        return true;
    // The refusal is said through the front end's callback before false is returned, so callers
    // only need to stop.
    m_sayRefusal(ModuleCommands::kNotConnected);
    return false;
}

const char16_t* ModuleSession::nameRefusal(std::u16string_view name) {
    // A nullptr return means the input passes; otherwise the pointer is to ModuleCommands' own
    // message text.
    return ModuleCommands::isLatin1Name(name) ? nullptr : ModuleCommands::kNameNotLatin1;
}

const char16_t* ModuleSession::pinRefusal(std::u16string_view pin) {
    return ModuleCommands::isValidPin(pin) ? nullptr : ModuleCommands::kPinNotANumber;
}
