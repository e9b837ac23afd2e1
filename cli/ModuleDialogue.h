// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "CommandLine.h"
#include "Conversation.h"
#include "ExitStatus.h"
#include "ModuleConversation.h"
#include "Report.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>

// One command's talk with a module: the port, and the module's Conversation driven
// from a blocking loop, every outcome said (OutcomeReport).
class ModuleDialogue {
public:
    using Reply = ModuleConversation::Reply;

    ModuleDialogue(const Invocation& invocation, TaskLoop& loop, Report& report);

    const Invocation& invocation() const { return m_invocation; }
    Report& report() { return m_report; }
    int lineRate() const { return m_lineRate; }
    // The set given with --command-set; nothing for auto.
    std::optional<CommandSet> givenSet() const { return m_invocation.commandSet; }
    // The set the requests go out in, once known.
    std::optional<CommandSet> commandSet() const;

    // Opens the port; what goes out at once ("AT", or nothing) is the caller's choice. A
    // new conversation begins at `lineRate`.
    void open(int lineRate, ModuleConversation::OnOpen onOpen);
    // The port's rate, changed in place (no reopen), and said to the conversation.
    void setLineRate(int lineRate);
    bool isOpen();
    void close();

    // The conversation's outcomes an owner takes before they are said (true: taken).
    using OwnOutcomes = std::function<bool(const Outcome&)>;
    // Makes the request and drives the conversation until it has ended: writes, replies
    // and the time. Every outcome is said; the status is that of the last failure, or
    // Success. Interrupted when the loop was stopped (said).
    ExitStatus run(const std::function<void(Conversation&)>& request,
                   const OwnOutcomes& ownOutcomes = {});

    // A text sent as it stands (send): written, then its reply heard as a step.
    Reply exchange(const std::u16string& command, std::chrono::milliseconds timeout);

private:
    // After a write: what came while it still waited in the computer is dropped.
    void written();

    const Invocation& m_invocation;
    Report& m_report;
    ModuleConversation m_module;
    std::optional<Conversation> m_conversation;
    int m_lineRate = 0;
};
