// SPDX-License-Identifier: GPL-3.0-or-later
#include "ModuleDialogue.h"

#include "BaudRate.h"
#include "ShownText.h"
#include "SilenceTexts.h"
#include "TerminalText.h"

#include <algorithm>

namespace {

using Outcome = ModuleConversation::Reply::Outcome;

// A module ends a reply with a pause, not a terminator; this one is well past the
// gaps inside a reply and well short of a person's patience.
constexpr std::chrono::milliseconds kReplyQuiet{100};

// The named rate of `baud`, else the custom rate.
TComSettings lineSettings(int baud) {
    TComSettings settings;
    settings.baudRate = TBaudRate::brCustom;
    settings.customBaudRate = baud;
    for (int i = 0; i < kBaudRateCount; ++i) {
        if (baudRateValue(static_cast<TBaudRate>(i)) == baud)
            settings.baudRate = static_cast<TBaudRate>(i);
    }
    return settings;
}

} // namespace

ModuleDialogue::ModuleDialogue(const Invocation& invocation, TaskLoop& loop, Report& report)
    : m_invocation(invocation), m_report(report),
      m_module(loop,
               [&report](std::u16string_view message) { report.error(utf8FromText(message)); }),
      m_lineRate(invocation.lineRate) {
    const bool findsRate = invocation.command == Invocation::Command::FindRate;
    report.setPort(invocation.port, findsRate ? std::nullopt : std::optional(invocation.lineRate));
}

void ModuleDialogue::open(int lineRate, ModuleConversation::OnOpen onOpen) {
    m_lineRate = lineRate;
    m_module.open(m_invocation.port, lineSettings(lineRate), onOpen);
}

void ModuleDialogue::setLineRate(int lineRate) {
    m_module.port().setBaudRate(lineSettings(lineRate).baudRate);
    m_lineRate = lineRate;
}

bool ModuleDialogue::isOpen() {
    return m_module.port().connected();
}

void ModuleDialogue::close() {
    m_module.close();
}

ModuleDialogue::Reply ModuleDialogue::hear(const std::u16string& sent,
                                           std::chrono::milliseconds timeout) {
    Reply reply = m_module.awaitReply(timeout, std::min(timeout, kReplyQuiet));
    if (reply.outcome == Outcome::Interrupted) {
        m_report.error("interrupted");
        return reply;
    }
    const bool answered = reply.outcome == Outcome::Answered;
    m_report.step({m_lineRate, sent, answered ? std::optional(reply.text) : std::nullopt});
    return reply;
}

ModuleDialogue::Reply ModuleDialogue::exchange(const std::u16string& command,
                                               std::chrono::milliseconds timeout) {
    m_module.discardReceived();
    m_module.port().writeStr(command);
    return hear(command, timeout);
}

ModuleDialogue::Heard ModuleDialogue::ask(const std::u16string& command) {
    const Reply reply = exchange(command, m_invocation.replyTimeout);
    if (reply.outcome == Outcome::Interrupted)
        return {ExitStatus::Interrupted, {}};
    if (reply.outcome == Outcome::Silent)
        return {silence(reply.commandLeft), {}};
    return {ExitStatus::Success, reply.text};
}

ExitStatus ModuleDialogue::unexpected(const std::u16string& reply, const std::string& why) {
    m_report.error("unexpected reply " + quotedLineText(reply) + (why.empty() ? "" : ": " + why));
    return ExitStatus::NoReply;
}

ExitStatus ModuleDialogue::silence(bool commandLeft) {
    m_report.error(silenceText(m_invocation.replyTimeout, commandLeft) +
                   radioSilenceHint(m_invocation.port));
    return ExitStatus::NoReply;
}
