// SPDX-License-Identifier: GPL-3.0-or-later
#include "Subcommands.h"

#include "FindRateCommand.h"
#include "InfoCommand.h"
#include "ListCommand.h"
#include "ModuleDialogue.h"
#include "PortDetails.h"
#include "ProbeCommand.h"
#include "Report.h"
#include "SendCommand.h"
#include "SetCommand.h"

namespace {

using Command = Invocation::Command;

// Dispatches a parsed invocation. List runs without a Report, and find-rate on a Bluetooth link is
// refused before any port opens. Every other command runs through one ModuleDialogue, and a port
// exception becomes PortError. Every path but list ends in report.finish, so JSON mode always
// writes its document.
ExitStatus runOnModule(ModuleDialogue& dialogue) {
    switch (dialogue.invocation().command) {
    case Command::Probe:
        return openAndFindSet(dialogue);
    case Command::Set:
        return runSet(dialogue);
    case Command::Info:
        return runInfo(dialogue);
    case Command::Send:
        return runSend(dialogue);
    case Command::FindRate:
        return runFindRate(dialogue);
    // List is handled by runSubcommand before a dialogue exists; both cases end as a usage error.
    case Command::None:
    case Command::List:
        break;
    }
    return ExitStatus::UsageError;
}

} // namespace

ExitStatus runSubcommand(const Invocation& invocation, TaskLoop& loop, std::ostream& out,
                         std::ostream& errors) {
    if (invocation.command == Command::List)
        return runList(out, invocation.json);
    Report report(invocation.json, out, errors);
    if (invocation.command == Command::FindRate && isBluetoothLink(invocation.port)) {
        // No line rate and an empty module rate, so the JSON still carries the port and
        // "moduleRate": null.
        report.setPort(invocation.port, std::nullopt);
        report.moduleRate(std::nullopt);
        report.error("find-rate: " + invocation.port +
                     " is a Bluetooth link; the computer's rate does not reach the module over "
                     "the radio, so the module's own rate can't be found this way");
        return report.finish(ExitStatus::UsageError);
    }
    ExitStatus status = ExitStatus::Success;
    try {
        ModuleDialogue dialogue(invocation, loop, report);
        status = runOnModule(dialogue);
        // Reached only when the command returns normally; an EComPort thrown here is caught below
        // as well.
        dialogue.close();
    } catch (const EComPort& error) {
        // The port is closed by now: the conversation closed it on the way out.
        report.error(error.what(), error.errorCode());
        // The port's own error code goes into the JSON "errorCode".
        status = ExitStatus::PortError;
    }
    return report.finish(status);
}
