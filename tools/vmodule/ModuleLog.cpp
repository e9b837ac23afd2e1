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

std::string describeStart(const VirtualModule& module, VirtualModule::CommandSet set) {
    std::string setShown;
    switch (set) {
    case VirtualModule::CommandSet::CrLf:
        setShown = ", commands ended by CR LF";
        break;
    case VirtualModule::CommandSet::OkPlus:
        setShown = ", the OK+ command set";
        break;
    case VirtualModule::CommandSet::Plain:
        break;
    }
    return "registered " + module.linkPath() + " -> " + module.devicePath() + " (module at " +
           std::to_string(module.moduleBaudRate()) + " baud" + setShown + ")";
}
