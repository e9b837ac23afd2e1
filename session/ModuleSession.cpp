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
    m_sayRefusal(ModuleCommands::kNotConnected);
    return false;
}

const char16_t* ModuleSession::nameRefusal(std::u16string_view name) {
    return ModuleCommands::isLatin1Name(name) ? nullptr : ModuleCommands::kNameNotLatin1;
}

const char16_t* ModuleSession::pinRefusal(std::u16string_view pin) {
    return ModuleCommands::isValidPin(pin) ? nullptr : ModuleCommands::kPinNotANumber;
}

ModuleSession::Result ModuleSession::setName(std::u16string_view name) {
    return send(name, &nameRefusal, &ModuleCommands::setName);
}

ModuleSession::Result ModuleSession::setPin(std::u16string_view pin) {
    return send(pin, &pinRefusal, &ModuleCommands::setPin);
}

ModuleSession::Result ModuleSession::setModuleRate(int position) {
    if (!linkIsOpen())
        return Result::NotConnected;
    const std::optional<std::u16string> command = ModuleCommands::setBaudRate(position);
    if (!command)
        return Result::NothingToSend;
    m_port.writeStr(*command);
    return Result::Sent;
}

ModuleSession::Result ModuleSession::send(std::u16string_view input,
                                          const char16_t* (*refusal)(std::u16string_view),
                                          std::u16string (*command)(std::u16string_view)) {
    if (!linkIsOpen())
        return Result::NotConnected;
    if (const char16_t* message = refusal(input)) {
        m_sayRefusal(message);
        return Result::Refused;
    }
    m_port.writeStr(command(input));
    return Result::Sent;
}
