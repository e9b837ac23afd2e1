// SPDX-License-Identifier: GPL-3.0-or-later
#include "ModuleDialogue.h"

#include "BaudRate.h"
#include "OutcomeReport.h"
#include "TerminalText.h"

#include <algorithm>

namespace {

using ReplyOutcome = ModuleConversation::Reply::Outcome;
using Clock = TaskLoop::Clock;

// A module ends a reply with a pause, not a terminator; this one is well past the
// gaps inside a reply and well short of a person's patience.
constexpr std::chrono::milliseconds kReplyQuiet{100};

// The named rate of `baud`, else the custom rate.
TComSettings lineSettings(int baud) {
    // The result starts as brCustom carrying the rate, and the loop swaps in any named rate whose
    // value equals it; a rate outside the table stays custom, and a later matching entry
    // overwrites an earlier one.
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

// The module's UTF-16 messages go to the report as UTF-8 errors, and m_lineRate starts at the
// invocation's rate until open or setLineRate changes it.
ModuleDialogue::ModuleDialogue(const Invocation& invocation, TaskLoop& loop, Report& report)
    : m_invocation(invocation), m_report(report),
      m_module(loop,
               [&report](std::u16string_view message) { report.error(utf8FromText(message)); }),
      m_lineRate(invocation.lineRate) {
    // find-rate tries several rates, so its port is reported with no rate; every other command
    // reports the invocation's rate.
    const bool findsRate = invocation.command == Invocation::Command::FindRate;
    report.setPort(invocation.port, findsRate ? std::nullopt : std::optional(invocation.lineRate));
}

std::optional<CommandSet> ModuleDialogue::commandSet() const {
    return m_conversation ? m_conversation->commandSet() : std::nullopt;
}

// Each open replaces any earlier conversation with a fresh one at `lineRate`, so nothing carries
// over from a previous open.
void ModuleDialogue::open(int lineRate, ModuleConversation::OnOpen onOpen) {
    m_lineRate = lineRate;
    m_conversation.emplace(Conversation::Settings{givenSet(), lineRate, m_invocation.replyTimeout});
    m_module.open(m_invocation.port, lineSettings(lineRate), onOpen);
    // The conversation exists by now, which written() needs: with Probe, "AT" left as the port
    // opened, so bytes that came meanwhile are dropped and the write's end is timed.
    if (onOpen == ModuleConversation::OnOpen::Probe)
        written();
}

void ModuleDialogue::setLineRate(int lineRate) {
    const TComSettings settings = lineSettings(lineRate);
    // The custom rate first: a named rate doesn't use it, and brCustom then runs at it.
    if (settings.baudRate == TBaudRate::brCustom)
        m_module.port().setCustomBaudRate(lineRate);
    m_module.port().setBaudRate(settings.baudRate);
    // Both the stored rate and the conversation follow the port, so later steps, reports and mends
    // use the new rate.
    m_lineRate = lineRate;
    if (m_conversation)
        m_conversation->lineRateIs(lineRate);
}

bool ModuleDialogue::isOpen() {
    return m_module.port().connected();
}

void ModuleDialogue::close() {
    m_module.close();
}

void ModuleDialogue::written() {
    const TComPort::OutputSent sent = m_module.port().awaitOutputSent();
    // A command that left at once leaves nothing to drop, and a module that answers at
    // once is not cut short.
    if (sent == TComPort::OutputSent::AtOnce)
        return;
    // Only a write that had to wait gets here: its echo and noise are dropped, and the
    // conversation learns when it ended and whether it ended in time (false only for NotInTime).
    m_module.discardReceived();
    m_conversation->handleWritten(Clock::now(), sent != TComPort::OutputSent::NotInTime);
}

ExitStatus ModuleDialogue::run(const std::function<void(Conversation&)>& request,
                               const OwnOutcomes& ownOutcomes) {
    // Each pass drains every pending outcome, then sends one pending write and starts over, and
    // only when nothing is left to send does it wait until the conversation's next deadline.
    Conversation& conversation = *m_conversation;
    OutcomeReport outcomes(m_invocation, m_report, conversation.commandSet());
    ExitStatus status = ExitStatus::Success;
    request(conversation);
    for (;;) {
        while (const std::optional<::Outcome> outcome = conversation.poll()) {
            // A rate change reaches the port even when the owner takes the outcome, since the port
            // must always follow the conversation.
            if (const auto* rate = std::get_if<Outcomes::LineRate>(&*outcome))
                setLineRate(rate->rate);
            // A taken outcome bypasses OutcomeReport: it prints nothing and leaves the status as
            // it was.
            if (ownOutcomes && ownOutcomes(*outcome))
                continue;
            // Only failures overwrite the status, so a later Success never hides an earlier
            // failure, and the last failure wins.
            if (const ExitStatus said = outcomes.say(*outcome); said != ExitStatus::Success)
                status = said;
        }
        if (const std::optional<std::u16string> bytes = conversation.pollTransmit(Clock::now())) {
            // Stale bytes are dropped before the write, so whatever is read next belongs to this
            // command.
            m_module.discardReceived();
            m_module.port().writeStr(*bytes);
            written();
            continue;
        }
        const std::optional<Conversation::TimePoint> wake = conversation.pollTimeout();
        // No deadline means the conversation is idle and has nothing more to send or wait for.
        if (!wake)
            return status; // idle, every outcome said
        // A wait that ends with no bytes reached the deadline, and the conversation treats it as a
        // timeout.
        const ModuleConversation::Received received = m_module.awaitBytes(*wake);
        if (received.interrupted) {
            m_report.error("interrupted");
            return ExitStatus::Interrupted;
        }
        if (!received.bytes.empty())
            conversation.handleReceived(received.bytes, Clock::now());
        else
            conversation.handleTimeout(Clock::now());
    }
}

ModuleDialogue::Reply ModuleDialogue::exchange(const std::u16string& command,
                                               std::chrono::milliseconds timeout) {
    // This path skips the conversation: a reply ends at `timeout` or after a quiet gap of
    // min(timeout, 100 ms), so a 50 ms timeout also gives a 50 ms gap.
    m_module.discardReceived();
    m_module.port().writeStr(command);
    Reply reply = m_module.awaitReply(timeout, std::min(timeout, kReplyQuiet));
    if (reply.outcome == ReplyOutcome::Interrupted) {
        m_report.error("interrupted");
        return reply;
    }
    // A step is recorded even when nothing was answered, then with no reply text; an interrupt
    // records no step at all.
    const bool answered = reply.outcome == ReplyOutcome::Answered;
    m_report.step({m_lineRate, command, answered ? std::optional(reply.text) : std::nullopt});
    return reply;
}
