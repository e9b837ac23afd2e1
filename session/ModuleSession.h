// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ComPort.h"

#include <functional>
#include <string_view>

// What a front end does with a module over one port before its conversation: the
// probe written on every open, the link checked before a command, and the own set's
// checks of a name and a PIN. The front end only decides how a refusal is said (a
// dialog, a line on stderr).
class ModuleSession {
public:
    using SayRefusal = std::function<void(std::u16string_view message)>;

    ModuleSession(TComPort& port, SayRefusal sayRefusal);

    // "AT"; the front end calls it from the port's OnAfterOpen.
    void probe();

    // True when the port is open; otherwise says so.
    bool linkIsOpen();

    // Why the input would be refused, nullptr when it can be sent.
    static const char16_t* nameRefusal(std::u16string_view name);
    static const char16_t* pinRefusal(std::u16string_view pin);

private:
    TComPort& m_port;
    SayRefusal m_sayRefusal;
};
