// SPDX-License-Identifier: GPL-3.0-or-later
#include "ModuleProtocol.h"

#include "ModuleRates.h"

namespace ModuleProtocol {

int rateOfBaudCode(char code) {
    return ModuleRates::rateOfCode(code).value_or(0);
}

std::optional<Reply> replyTo(std::string_view command) {
    if (command == "AT") {
        return Reply{"OK"};
    }
    if (command.starts_with("AT+NAME")) {
        return Reply{"OKsetname"};
    }
    if (command.starts_with("AT+PIN")) {
        return Reply{"OKsetPIN"};
    }
    constexpr std::string_view baud = "AT+BAUD";
    if (command.size() == baud.size() + 1 && command.starts_with(baud)) {
        if (const int rate = rateOfBaudCode(command.back()); rate != 0) {
            return Reply{"OK" + std::to_string(rate), rate};
        }
    }
    return std::nullopt;
}

Reply replyToLine(std::string_view line) {
    const std::string_view command = line.substr(0, line.size() - (line.ends_with("\r\n") ? 2 : 0));
    if (command == "AT" || command.starts_with("AT+NAME=") || command.starts_with("AT+PSWD=")) {
        return Reply{"OK\r\n"};
    }
    if (command == "AT+VERSION?") {
        return Reply{"+VERSION:" + std::string(kLineEndFirmware) + "\r\nOK\r\n"};
    }
    return Reply{"ERROR:(0)\r\n"};
}

std::string misframed(std::string_view bytes) {
    std::string out(bytes);
    for (char& c : out) {
        // High bit always set: the result can't spell an ASCII reply.
        const auto b = static_cast<unsigned char>(c);
        c = static_cast<char>(0x80 | ((b * 37u + 0x5Bu) & 0x7Fu));
    }
    return out;
}

} // namespace ModuleProtocol
