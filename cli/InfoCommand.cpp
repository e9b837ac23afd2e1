// SPDX-License-Identifier: GPL-3.0-or-later
#include "InfoCommand.h"

#include "ProbeCommand.h"

// Any status but Success from the probe ends info here, before readInfo is asked, and that status
// is returned as it stands.
ExitStatus runInfo(ModuleDialogue& dialogue) {
    if (const ExitStatus status = openAndFindSet(dialogue); status != ExitStatus::Success)
        return status;
    const ExitStatus status =
        dialogue.run([](Conversation& conversation) { conversation.readInfo(); });
    // The note on Plain comes after the queries have run and is skipped after an interrupt; it
    // leaves the returned status unchanged.
    if (dialogue.commandSet() == CommandSet::Plain && status != ExitStatus::Interrupted)
        dialogue.report().note("this program's own command set reports its version only: a "
                               "module of it answers no query (AT+NAME? would rename it \"?\")");
    return status;
}
