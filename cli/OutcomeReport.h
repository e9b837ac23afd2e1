// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "CommandLine.h"
#include "Conversation.h"
#include "ExitStatus.h"
#include "Report.h"

// What the command line says of each outcome of a module conversation, and the exit
// status it stands for (Success for those that are no failure).
class OutcomeReport {
public:
    // `set`: the module's set as far as known before.
    OutcomeReport(const Invocation& invocation, Report& report, std::optional<CommandSet> set);

    ExitStatus say(const Outcome& outcome);

private:
    ExitStatus said(const Outcomes::Exchanged& exchanged);
    ExitStatus said(const Outcomes::LineRate&) { return ExitStatus::Success; }
    ExitStatus said(const Outcomes::SetFound& found);
    ExitStatus said(const Outcomes::AtSetsAnswered&) { return ExitStatus::Success; }
    ExitStatus said(const Outcomes::OtherSet& other);
    ExitStatus said(const Outcomes::Unexpected& unexpected);
    ExitStatus said(const Outcomes::Silence& silence);
    ExitStatus said(const Outcomes::Confirmed& confirmed);
    ExitStatus said(const Outcomes::Mended& mended);
    ExitStatus said(const Outcomes::OtherSetReply& shown);
    ExitStatus said(const Outcomes::Refused& refused);
    ExitStatus said(const Outcomes::InfoValue& value);
    ExitStatus said(const Outcomes::Done&) { return ExitStatus::Success; }

    const Invocation& m_invocation;
    Report& m_report;
    std::optional<CommandSet> m_set;
};
