// SPDX-License-Identifier: GPL-3.0-or-later
#include "ModuleLog.h"

#include "LineText.h"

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
            return "received " + quotedLineBytes(event.bytes) + " (" + line + ", module at " +
                   std::to_string(event.moduleRate) + " baud: not understood)";
        }
        return "received " + quotedLineBytes(event.bytes);
    case Kind::Line:
        return "took the line " + quotedLineBytes(event.bytes);
    case Kind::Reply:
        return "replied " + quotedLineBytes(event.bytes);
    }
    return {};
}
