// SPDX-License-Identifier: GPL-3.0-or-later
#include "ModuleLog.h"

std::string shownBytes(std::string_view bytes) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string shown = "\"";
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (c == '\\' || c == '"') {
            shown += '\\';
            shown += c;
        } else if (b >= 0x20 && b < 0x7F) {
            shown += c;
        } else {
            shown += "\\x";
            shown += hex[b >> 4];
            shown += hex[b & 0xF];
        }
    }
    return shown + "\"";
}

std::string describe(const VirtualModule::Event& event) {
    using Kind = VirtualModule::Event::Kind;
    const std::string line = "line at " + std::to_string(event.hostRate) + " baud";
    switch (event.kind) {
    case Kind::HostOpened:
        return "host opened the port (" + line + ")";
    case Kind::HostClosed:
        return "host closed the port";
    case Kind::Command:
        if (!event.understood) {
            return "received " + shownBytes(event.bytes) + " (" + line + ", module at " +
                   std::to_string(event.moduleRate) + " baud: not understood)";
        }
        return "received " + shownBytes(event.bytes);
    case Kind::Reply:
        return "replied " + shownBytes(event.bytes);
    }
    return {};
}
