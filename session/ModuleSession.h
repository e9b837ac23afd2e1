// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ComPort.h"

#include <functional>
#include <string_view>

// What a front end does with a module over one port: the probe written on every
// open, and each configuration command's path: check the link, check the input,
// then refuse with a message or send the command, unchanged, as one write. The
// front end only decides how a refusal is said (a dialog, a line on stderr).
class ModuleSession {
public:
    enum class Result {
        Sent,
        NotConnected, // said "Not connected to bluetooth module..."
        Refused,      // said why the input can't be sent
        NothingToSend // no module rate chosen: nothing sent, nothing said
    };
    using SayRefusal = std::function<void(std::u16string_view message)>;

    ModuleSession(TComPort& port, SayRefusal sayRefusal);

    // "AT"; the front end calls it from the port's OnAfterOpen.
    void probe();

    // True when the port is open; otherwise says so.
    bool linkIsOpen();

    Result setName(std::u16string_view name);
    Result setPin(std::u16string_view pin);
    // The position in the module's rate list (ModuleRates); -1 and any other
    // position outside it send nothing.
    Result setModuleRate(int position);

    // Why the input would be refused, nullptr when it would be sent. The same
    // checks the commands make, for a front end that checks everything first.
    static const char16_t* nameRefusal(std::u16string_view name);
    static const char16_t* pinRefusal(std::u16string_view pin);

private:
    Result send(std::u16string_view input, const char16_t* (*refusal)(std::u16string_view),
                std::u16string (*command)(std::u16string_view));

    TComPort& m_port;
    SayRefusal m_sayRefusal;
};
