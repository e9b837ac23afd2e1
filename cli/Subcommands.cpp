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

class ModuleRun {
public:
    ModuleRun(const Invocation& invocation, TaskLoop& loop, Report& report)
        : m_invocation(invocation), m_report(report),
          m_module(loop, [&report](std::u16string_view message) {
              report.error(utf8FromText(message));
          }) {
        const bool findsRate = invocation.command == Invocation::Command::FindRate;
        report.setPort(invocation.port,
                       findsRate ? std::nullopt : std::optional(invocation.lineRate));
    }

    // Opens the port, which sends the probe, and waits for its reply.
    ExitStatus openAndProbe() {
        m_module.open(m_invocation.port, lineSettings(m_invocation.lineRate));
        return awaitAnswer(ModuleCommands::probe(), m_invocation.lineRate);
    }

    // Sends `command` (through `send`, which checks it first) and waits for the reply.
    template <typename Send> ExitStatus command(const std::u16string& text, Send send) {
        m_module.discardReceived();
        if (send(m_module.session()) != ModuleSession::Result::Sent)
            return ExitStatus::RefusedInput;
        return awaitAnswer(text, m_invocation.lineRate);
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
            const ExitStatus status = awaitAnswer(ModuleCommands::probe(), rate);
            if (status == ExitStatus::Success) {
                m_report.moduleRate(rate);
                return status;
            }
            if (status != ExitStatus::NoReply)
                return status;
        }
        m_report.moduleRate(std::nullopt);
        m_report.error("no module answered \"OK\" at any rate from 1200 to 115200");
        return ExitStatus::NoReply;
    }

    void close() { m_module.close(); }

private:
    ExitStatus awaitAnswer(const std::u16string& sent, int lineRate) {
        const auto timeout = m_invocation.replyTimeout;
        const ModuleConversation::Reply reply =
            m_module.awaitReply(timeout, std::min(timeout, kReplyQuiet));
        if (reply.outcome == Outcome::Interrupted) {
            m_report.error("interrupted");
            return ExitStatus::Interrupted;
        }
        const bool answered = reply.outcome == Outcome::Answered;
        m_report.step({lineRate, sent, answered ? std::optional(reply.text) : std::nullopt});
        if (!answered) {
            if (m_invocation.command != Invocation::Command::FindRate)
                m_report.error(silenceText(timeout, reply.commandLeft));
            return ExitStatus::NoReply;
        }
        if (!isAnswer(reply.text)) {
            if (m_invocation.command != Invocation::Command::FindRate)
                m_report.error("unexpected reply " + quotedLineText(reply.text));
            return ExitStatus::NoReply;
        }
        return ExitStatus::Success;
    }

    const Invocation& m_invocation;
    Report& m_report;
    ModuleConversation m_module;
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
    ExitStatus status = run.openAndProbe();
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
            status = run.openAndProbe();
        else if (invocation.command == Invocation::Command::Set)
            status = runSet(invocation, run, report);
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
