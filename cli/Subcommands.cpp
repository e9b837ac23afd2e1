// SPDX-License-Identifier: GPL-3.0-or-later
#include "Subcommands.h"

#include "BaudRate.h"
#include "ModuleCommands.h"
#include "ModuleConversation.h"
#include "ModuleRates.h"
#include "OperationTexts.h"
#include "PortDetails.h"
#include "Report.h"
#include "ShownText.h"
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

// The wait for a reply starts once the command has left the computer; a command
// still queued after its write time-out (a radio link that never came up) is said.
std::string silenceText(std::chrono::milliseconds timeout, bool commandLeft) {
    std::string text = "no reply within " + std::to_string(timeout.count()) + " ms";
    if (!commandLeft)
        text += " (the command was still waiting to leave the computer when its write "
                "time-out ended)";
    return text;
}

bool isAnswer(const std::u16string& reply) {
    return reply.starts_with(u"OK");
}

// The other command set answers in lines ended by CR LF; noise at another rate than
// the module's hardly ever holds that pair, so it is not taken for such an answer.
bool isLineEndAnswer(const std::u16string& reply) {
    return reply.find(u"\r\n") != std::u16string::npos;
}

constexpr char kOtherCommandSet[] = "the module answers only to commands ended by CR LF: it "
                                    "takes another command set than this program's";

class ModuleRun {
public:
    // What the probe found.
    enum class Found {
        Answer,          // "OK" to "AT"
        UnexpectedReply, // another reply, to "AT" or to the probe ended by CR LF
        Silence,         // no reply to either
        OtherCommandSet, // no reply to "AT"; lines ended by CR LF to the other probe
        Interrupted
    };

    ModuleRun(const Invocation& invocation, TaskLoop& loop, Report& report)
        : m_invocation(invocation), m_report(report),
          m_module(loop, [&report](std::u16string_view message) {
              report.error(utf8FromText(message));
          }) {
        const bool findsRate = invocation.command == Invocation::Command::FindRate;
        report.setPort(invocation.port,
                       findsRate ? std::nullopt : std::optional(invocation.lineRate));
    }

    // Opens the port, which sends the probe, and hears the module out.
    Found openAndProbe() {
        m_module.open(m_invocation.port, lineSettings(m_invocation.lineRate));
        return hearProbe(m_invocation.lineRate);
    }

    // probe and set: what was found, said, as an exit status.
    ExitStatus probeStatus(Found found) {
        switch (found) {
        case Found::Answer:
            return ExitStatus::Success;
        case Found::UnexpectedReply:
            m_report.error("unexpected reply " + quotedLineText(m_lastReply));
            return ExitStatus::NoReply;
        case Found::Silence:
            // A probe that never left the computer says nothing of the module's rate.
            m_report.error(!m_probesLeft ? silenceText(m_invocation.replyTimeout, false)
                                         : silenceText(m_invocation.replyTimeout, true) +
                                               " to \"AT\", nor to \"AT\" ended by CR LF: at "
                                               "another rate than the line's the module hears "
                                               "neither (find-rate tries each rate)");
            return ExitStatus::NoReply;
        case Found::OtherCommandSet:
            m_report.otherCommandSet(std::nullopt);
            m_report.error(kOtherCommandSet);
            return ExitStatus::OtherCommandSet;
        case Found::Interrupted:
            break;
        }
        return ExitStatus::Interrupted;
    }

    // Sends `command` (through `send`, which checks it first) and waits for the reply,
    // which must begin with "OK".
    template <typename Send> ExitStatus command(const std::u16string& text, Send send) {
        m_module.discardReceived();
        if (send(m_module.session()) != ModuleSession::Result::Sent)
            return ExitStatus::RefusedInput;
        const ModuleConversation::Reply reply = awaitStep(text, m_invocation.lineRate);
        if (reply.outcome == Outcome::Interrupted)
            return ExitStatus::Interrupted;
        if (reply.outcome == Outcome::Silent) {
            m_report.error(silenceText(m_invocation.replyTimeout, reply.commandLeft));
            return ExitStatus::NoReply;
        }
        if (!isAnswer(reply.text)) {
            m_report.error("unexpected reply " + quotedLineText(reply.text));
            return ExitStatus::NoReply;
        }
        return ExitStatus::Success;
    }

    // send: `text` as it stands, after the probe found `found`. Any reply is an answer.
    ExitStatus sendText(const std::u16string& text, Found found) {
        m_module.discardReceived();
        m_module.port().writeStr(text);
        const ModuleConversation::Reply reply = awaitStep(text, m_invocation.lineRate);
        if (reply.outcome == Outcome::Interrupted)
            return ExitStatus::Interrupted;
        if (reply.outcome == Outcome::Answered)
            return ExitStatus::Success;
        std::string message = silenceText(m_invocation.replyTimeout, reply.commandLeft);
        // A text that never left the computer says nothing of what the module takes.
        if (reply.commandLeft && found == Found::OtherCommandSet && !text.ends_with(u"\r\n"))
            message += "; the module answers only to commands ended by CR LF (--line-end crlf)";
        else if (reply.commandLeft && found == Found::Silence && m_probesLeft)
            message += ", nor to the probes: at another rate than the line's the module hears "
                       "nothing (find-rate tries each rate)";
        m_report.error(message);
        return ExitStatus::NoReply;
    }

    // find-rate: the probe at each module rate, the line's rate following. A rate the
    // port can't run is skipped and said, not taken for a silent module.
    ExitStatus findRate() {
        for (const int rate : ModuleRates::kRates) {
            try {
                if (!m_module.port().connected()) {
                    m_module.open(m_invocation.port, lineSettings(rate));
                } else {
                    m_module.port().setBaudRate(lineSettings(rate).baudRate);
                    m_module.discardReceived();
                    m_module.session().probe();
                }
            } catch (const EComPort& error) {
                if (error.operation() != OperationText::lineSettingsFailed)
                    throw;
                m_report.skippedRate(rate, error.what());
                continue;
            }
            switch (hearProbe(rate)) {
            case Found::Answer:
                m_report.moduleRate(rate);
                return ExitStatus::Success;
            case Found::OtherCommandSet:
                m_report.otherCommandSet(rate);
                m_report.error(std::string(kOtherCommandSet) + "; its rate is " +
                               std::to_string(rate));
                return ExitStatus::OtherCommandSet;
            case Found::Interrupted:
                return ExitStatus::Interrupted;
            case Found::UnexpectedReply:
            case Found::Silence:
                break;
            }
        }
        m_report.moduleRate(std::nullopt);
        m_report.error("no module answered \"OK\" to \"AT\", nor any line to \"AT\" ended by CR "
                       "LF, at any rate from 1200 to 115200");
        return ExitStatus::NoReply;
    }

    void close() { m_module.close(); }

private:
    // The reply to the probe just sent at `lineRate`; with none, the probe ended by
    // CR LF goes out, which only a module of the other command set answers. A module
    // that answers "AT" never sees it.
    Found hearProbe(int lineRate) {
        const ModuleConversation::Reply plain = awaitStep(ModuleCommands::probe(), lineRate);
        m_probesLeft = plain.commandLeft;
        if (plain.outcome == Outcome::Interrupted)
            return Found::Interrupted;
        if (plain.outcome == Outcome::Answered) {
            m_lastReply = plain.text;
            return isAnswer(plain.text) ? Found::Answer : Found::UnexpectedReply;
        }
        const std::u16string probe = ModuleCommands::lineEndProbe();
        m_module.discardReceived();
        m_module.port().writeStr(probe);
        const ModuleConversation::Reply lineEnd = awaitStep(probe, lineRate);
        m_probesLeft = m_probesLeft && lineEnd.commandLeft;
        if (lineEnd.outcome == Outcome::Interrupted)
            return Found::Interrupted;
        if (lineEnd.outcome == Outcome::Silent)
            return Found::Silence;
        m_lastReply = lineEnd.text;
        return isLineEndAnswer(lineEnd.text) ? Found::OtherCommandSet : Found::UnexpectedReply;
    }

    // Waits for the reply to `sent` and reports the step; says an interruption.
    ModuleConversation::Reply awaitStep(const std::u16string& sent, int lineRate) {
        const auto timeout = m_invocation.replyTimeout;
        ModuleConversation::Reply reply =
            m_module.awaitReply(timeout, std::min(timeout, kReplyQuiet));
        if (reply.outcome == Outcome::Interrupted) {
            m_report.error("interrupted");
            return reply;
        }
        const bool answered = reply.outcome == Outcome::Answered;
        m_report.step({lineRate, sent, answered ? std::optional(reply.text) : std::nullopt});
        return reply;
    }

    const Invocation& m_invocation;
    Report& m_report;
    ModuleConversation m_module;
    std::u16string m_lastReply; // the probe's, for an unexpected one
    bool m_probesLeft = true;   // the probes sent left the computer within their time-out
};

// Set's values, checked before the port is opened, so refused input sends nothing
// at all: not even the probe or the commands before it.
struct SetValues {
    std::optional<std::u16string> name;
    std::optional<std::u16string> pin;
};

std::optional<SetValues> checkedSetValues(const Invocation& invocation, Report& report) {
    SetValues values;
    const auto decoded = [&](const std::optional<std::string>& typed, const char* what,
                             const char16_t* (*refusal)(std::u16string_view),
                             std::optional<std::u16string>& into) {
        if (!typed)
            return true;
        into = textFromUtf8(*typed);
        if (!into) {
            report.error(std::string("the ") + what + " is not valid UTF-8 text");
            return false;
        }
        if (const char16_t* message = refusal(*into)) {
            report.error(utf8FromText(message));
            return false;
        }
        return true;
    };
    if (!decoded(invocation.name, "name", &ModuleSession::nameRefusal, values.name) ||
        !decoded(invocation.pin, "PIN", &ModuleSession::pinRefusal, values.pin))
        return std::nullopt;
    return values;
}

ExitStatus runSet(const Invocation& invocation, ModuleRun& run, Report& report) {
    const std::optional<SetValues> values = checkedSetValues(invocation, report);
    if (!values)
        return ExitStatus::RefusedInput;
    // A module of the other command set gets none of this program's commands.
    ExitStatus status = run.probeStatus(run.openAndProbe());
    if (status == ExitStatus::Success && values->name)
        status = run.command(ModuleCommands::setName(*values->name), [&](ModuleSession& session) {
            return session.setName(*values->name);
        });
    if (status == ExitStatus::Success && values->pin)
        status = run.command(ModuleCommands::setPin(*values->pin),
                             [&](ModuleSession& session) { return session.setPin(*values->pin); });
    if (status == ExitStatus::Success && invocation.moduleRate) {
        const int position = *ModuleRates::positionOf(*invocation.moduleRate);
        status = run.command(*ModuleCommands::setBaudRate(position), [&](ModuleSession& session) {
            return session.setModuleRate(position);
        });
    }
    return status;
}

// send's text, checked before the port is opened as a name is, so refused text sends
// nothing at all.
ExitStatus runSend(const Invocation& invocation, ModuleRun& run, Report& report) {
    const std::optional<std::u16string> text = textFromUtf8(invocation.text);
    if (!text) {
        report.error("the text is not valid UTF-8 text");
        return ExitStatus::RefusedInput;
    }
    if (!ModuleCommands::isLatin1Name(*text)) {
        report.error(utf8FromText(ModuleCommands::kTextNotLatin1));
        return ExitStatus::RefusedInput;
    }
    const ModuleRun::Found found = run.openAndProbe();
    if (found == ModuleRun::Found::Interrupted)
        return ExitStatus::Interrupted;
    if (found == ModuleRun::Found::OtherCommandSet)
        report.otherCommandSet(std::nullopt);
    return run.sendText(ModuleCommands::withLineEnd(*text, invocation.lineEnd), found);
}

ExitStatus runList(std::ostream& out, bool json) {
    const std::vector<PortDescription> ports = describeSerialPorts();
    if (json) {
        out << "[";
        for (std::size_t i = 0; i < ports.size(); ++i) {
            out << (i ? "," : "") << "{\"port\":" << jsonString(std::string_view(ports[i].port));
            for (const PortDetail& detail : ports[i].details)
                out << "," << jsonString(std::string_view(detail.label)) << ":"
                    << jsonString(std::string_view(detail.value));
            out << "}";
        }
        out << "]" << std::endl;
        return ExitStatus::Success;
    }
    for (const PortDescription& port : ports) {
        out << port.port;
        for (std::size_t i = 0; i < port.details.size(); ++i)
            out << (i ? ", " : "\t") << port.details[i].label << " " << port.details[i].value;
        out << "\n";
    }
    out.flush();
    return ExitStatus::Success;
}

} // namespace

ExitStatus runSubcommand(const Invocation& invocation, TaskLoop& loop, std::ostream& out,
                         std::ostream& errors) {
    if (invocation.command == Invocation::Command::List)
        return runList(out, invocation.json);
    Report report(invocation.json, out, errors);
    if (invocation.command == Invocation::Command::FindRate && isBluetoothLink(invocation.port)) {
        report.setPort(invocation.port, std::nullopt);
        report.moduleRate(std::nullopt);
        report.error("find-rate: " + invocation.port +
                     " is a Bluetooth link; the computer's rate does not reach the module over "
                     "the radio, so the module's own rate can't be found this way");
        return report.finish(ExitStatus::UsageError);
    }
    ExitStatus status = ExitStatus::Success;
    try {
        ModuleRun run(invocation, loop, report);
        if (invocation.command == Invocation::Command::Probe)
            status = run.probeStatus(run.openAndProbe());
        else if (invocation.command == Invocation::Command::Set)
            status = runSet(invocation, run, report);
        else if (invocation.command == Invocation::Command::Send)
            status = runSend(invocation, run, report);
        else
            status = run.findRate();
        run.close();
    } catch (const EComPort& error) {
        // The port is closed by now: the conversation closed it on the way out.
        report.error(error.what(), error.errorCode());
        status = ExitStatus::PortError;
    }
    return report.finish(status);
}
