// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "CommandLine.h"
#include "ExitStatus.h"
#include "ModuleConversation.h"
#include "Report.h"

#include <chrono>
#include <string>

// One command's conversation with a module: every command written and its reply
// reported as a step, the silences and unexpected replies said as errors.
class ModuleDialogue {
public:
    using Reply = ModuleConversation::Reply;

    // What a command got: Success with the reply, or the status already said
    // (NoReply for silence, Interrupted).
    struct Heard {
        ExitStatus status = ExitStatus::NoReply;
        std::u16string text;
        bool answered() const { return status == ExitStatus::Success; }
    };

    ModuleDialogue(const Invocation& invocation, TaskLoop& loop, Report& report);

    const Invocation& invocation() const { return m_invocation; }
    Report& report() { return m_report; }
    int lineRate() const { return m_lineRate; }
    // The set given with --command-set; nothing for auto.
    std::optional<CommandSet> givenSet() const { return m_invocation.commandSet; }
    // The set the commands go out in: the given one, or the one the probe found.
    CommandSet commandSet() const { return m_commandSet; }
    void takeCommandSet(CommandSet set) { m_commandSet = set; }

    void open(int lineRate, ModuleConversation::OnOpen onOpen);
    // The port's rate, changed in place (no reopen).
    void setLineRate(int lineRate);
    bool isOpen();
    void close();

    // The reply to what was just written (`sent`, the probe at open), waited for up to
    // `timeout`, reported as a step; an interruption is said.
    Reply hear(const std::u16string& sent, std::chrono::milliseconds timeout);
    // Writes `command` (what came before it is dropped) and hears its reply.
    Reply exchange(const std::u16string& command, std::chrono::milliseconds timeout);
    // The same with --timeout, a silence said with its likely causes.
    Heard ask(const std::u16string& command);

    // Says "unexpected reply ..." (and why, when given): NoReply.
    ExitStatus unexpected(const std::u16string& reply, const std::string& why = {});
    // Says a silence to a command after the probe found the module: NoReply.
    ExitStatus silence(bool commandLeft);

private:
    const Invocation& m_invocation;
    Report& m_report;
    ModuleConversation m_module;
    int m_lineRate = 0;
    CommandSet m_commandSet = CommandSet::Plain;
};
