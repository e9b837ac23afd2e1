// SPDX-License-Identifier: GPL-3.0-or-later
#include "ModuleLog.h"

#include "LineText.h"

std::string describe(const VirtualModule::Event& event) {
    using Kind = VirtualModule::Event::Kind;
    // Built once for both uses below; a host at 9600 gives "line at 9600 baud".
    const std::string line = "line at " + std::to_string(event.hostRate) + " baud";
    switch (event.kind) {
    case Kind::HostOpened:
        return "host opened the port (" + line + ")";
    case Kind::HostClosed:
        return "host closed the port";
    case Kind::Command:
        // Checked first, so a command lost in the guard time is shown as lost whatever its rate,
        // and never also as not understood.
        if (event.lost)
            return "received " + quotedLineBytes(event.bytes) + " (within the guard time: lost)";
        // Both rates are shown so the mismatch can be read off, e.g. "(line at 56000 baud, module
        // at 57600 baud: not understood)".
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
    // Reached only for a kind outside the enumerators, which gives an empty line.
    return {};
}

std::string describeStart(const VirtualModule& module, const ProgramOptions& options) {
    std::string shown = "module at " + std::to_string(module.moduleBaudRate()) + " baud";
    switch (options.commandSet) {
    case VirtualModule::CommandSet::CrLf:
        shown += ", commands ended by CR LF";
        if (options.uartAtOnce)
            shown += ", the new UART rate at once";
        break;
    case VirtualModule::CommandSet::OkPlus:
        shown += ", the OK+ command set";
        // The Vers query adds nothing here; only the two other firmware variants are named.
        if (options.versionQuery == VirtualModule::VersionQuery::Verr)
            shown += ", AT+VERR? for its version";
        if (options.versionQuery == VirtualModule::VersionQuery::None)
            shown += ", no version query";
        if (options.okPlusCrLf)
            shown += ", commands ended by CR LF";
        break;
    case VirtualModule::CommandSet::Plain:
        // Plain is this program's own set, so nothing about it is added.
        break;
    }
    // A guard time of 0 or less is left out, matching GuardTime, where 0 loses nothing.
    if (options.guardTimeMs > 0)
        shown += ", guard time " + std::to_string(options.guardTimeMs) + " ms";
    return "registered " + module.linkPath() + " -> " + module.devicePath() + " (" + shown + ")";
}
