// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProbeCommand.h"

ExitStatus openAndFindSet(ModuleDialogue& dialogue) {
    // This is true for auto (no set given) as well, so "AT" goes out as the port opens unless the
    // CR LF set was given.
    const bool atFirst = dialogue.givenSet() != CommandSet::CrLf;
    dialogue.open(dialogue.invocation().lineRate, atFirst
                                                      ? ModuleConversation::OnOpen::Probe
                                                      : ModuleConversation::OnOpen::SendNothing);
    Conversation::FindSet how;
    // `atWritten` tells findSet whether "AT" already went out as the port opened.
    how.atWritten = atFirst;
    return dialogue.run([&how](Conversation& conversation) { conversation.findSet(how); });
}
