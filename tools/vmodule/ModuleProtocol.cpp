#include "ModuleProtocol.h"

#include <array>

namespace ModuleProtocol {

int rateOfBaudCode(char code) {
    static constexpr std::array<int, 8> rates{1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};
    if (code < '1' || code > '8') {
        return 0;
    }
    return rates[static_cast<std::size_t>(code - '1')];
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
