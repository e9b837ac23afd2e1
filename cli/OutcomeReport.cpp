// SPDX-License-Identifier: GPL-3.0-or-later
#include "OutcomeReport.h"

#include "ShownText.h"
#include "SilenceTexts.h"
#include "TerminalText.h"

namespace {

using Effect = Outcomes::OtherSetReply::Effect;
using Mend = Outcomes::OtherSetReply::Mend;
using ReadBack = Outcomes::Confirmed::ReadBack;
using Probe = Outcomes::Silence::Probe;

std::string baud(int rate) {
    return std::to_string(rate) + " baud";
}

std::string label(CommandSet set) {
    return std::string(commandSetLabel(set));
}

// The last case breaks to the return after the switch, so the function returns on every path;
// settingLabel follows the same pattern.
std::string probeLabel(Probe probe) {
    switch (probe) {
    case Probe::At:
        return "\"AT\" (the probe of this program's own and the OK+ command set)";
    case Probe::LineEnd:
        return "\"AT\" ended by CR LF (the CR LF command set's)";
    case Probe::AtLineEnded:
        break;
    }
    return "\"AT\" CR LF (the probe of OK+ modules that want CR LF)";
}

std::string settingLabel(Outcomes::Setting setting) {
    switch (setting) {
    case Outcomes::Setting::Name:
        return "name";
    case Outcomes::Setting::Pin:
        return "PIN";
    case Outcomes::Setting::ModuleRate:
        break;
    }
    return "rate";
}

// What a reply in another set's form shows the module did, and the mend.
std::string doneText(const Outcomes::OtherSetReply& shown) {
    // A missing rate becomes 0 except under StoredRate, which names "a rate of its own table"
    // instead; `line` appears only in the texts where no mend was possible.
    const int rate = shown.rate.value_or(0);
    const std::string line = baud(shown.lineRate);
    switch (shown.effect) {
    case Effect::TookName:
        return "it took the name";
    case Effect::TookOtherName:
        return "it took another name";
    case Effect::KeptRate:
        return "it kept its rate, " + baud(rate);
    case Effect::StoredRate: {
        const std::string stored = shown.rate ? baud(rate) : "a rate of its own table";
        // Mend Done and Failed each get their own text; any other mend value means the line rate
        // has no entry in the module's table.
        if (shown.mend == Mend::Done)
            return "it had stored " + stored + " for its next power-up, now mended";
        if (shown.mend == Mend::Failed)
            return "it runs at " + stored +
                   " from its next power-up: the mend failed, set its rate with "
                   "--command-set okplus before you power it off";
        return "it runs at " + stored + " from its next power-up, and " + line +
               " is not in its table to set it back to";
    }
    case Effect::RunsAtRate:
        break;
    }
    // RunsAtRate: for example, rate 19200 with mend Done gives "it ran at 19200 baud at once, now
    // mended".
    if (shown.mend == Mend::Done)
        return "it ran at " + baud(rate) + " at once, now mended";
    if (shown.mend == Mend::Failed)
        return "it runs at " + baud(rate) + " now: the mend failed, talk to it with --baud " +
               std::to_string(rate);
    return "it runs at " + baud(rate) + " now, and " + line +
           " is not in its table to set it back to: talk to it with --baud " + std::to_string(rate);
}

} // namespace

OutcomeReport::OutcomeReport(const Invocation& invocation, Report& report,
                             std::optional<CommandSet> set)
    : m_invocation(invocation), m_report(report), m_set(set) {}

ExitStatus OutcomeReport::say(const Outcome& outcome) {
    // std::visit picks the said overload for whichever alternative the outcome holds, and each
    // overload returns the status that outcome stands for.
    return std::visit([this](const auto& one) { return said(one); }, outcome);
}

ExitStatus OutcomeReport::said(const Outcomes::Exchanged& exchanged) {
    m_report.step({exchanged.lineRate, exchanged.sent, exchanged.reply});
    return ExitStatus::Success;
}

ExitStatus OutcomeReport::said(const Outcomes::SetFound& found) {
    // Recording the found set here lets a later Confirmed rate pick the note that fits it.
    m_set = found.set;
    m_report.commandSet(found.set);
    return ExitStatus::Success;
}

ExitStatus OutcomeReport::said(const Outcomes::OtherSet& other) {
    m_report.commandSet(other.found);
    // This fires only when a set was given that differs from the one the probes found, so it
    // always ends with OtherCommandSet.
    m_report.error("the module takes " + label(other.found) + ", not " + label(other.given) +
                   " given with --command-set; it was sent only the probes");
    return ExitStatus::OtherCommandSet;
}

ExitStatus OutcomeReport::said(const Outcomes::Unexpected& unexpected) {
    std::string why = unexpected.why;
    // A held value means the read-back disagreed, and it replaces `why`, giving for example:
    // unexpected reply "X": read back, the module holds "A", not "B"; an empty `why` leaves no
    // colon.
    if (unexpected.held)
        why = "read back, the module holds " + quotedLineText(*unexpected.held) + ", not " +
              quotedLineText(unexpected.expected);
    m_report.error("unexpected reply " + quotedLineText(unexpected.reply) +
                   (why.empty() ? "" : ": " + why));
    return ExitStatus::NoReply;
}

ExitStatus OutcomeReport::said(const Outcomes::Silence& silence) {
    const std::string hint = radioSilenceHint(m_invocation.port);
    // With no probes listed, or a command that never left the computer, the general silence text
    // is used instead.
    if (silence.probes.empty() || !silence.commandLeft) {
        m_report.error(silenceText(m_invocation.replyTimeout, silence.commandLeft) + hint);
        return ExitStatus::NoReply;
    }
    std::string unheard;
    // The first probe gives "within N ms to P" and each later one ", nor within M ms more to Q",
    // so waits of 500 and 300 ms read "within 500 ms to …, nor within 300 ms more to …".
    for (const Outcomes::Silence::Unheard& probe : silence.probes) {
        unheard += (unheard.empty() ? "" : ", nor ") + std::string("within ") +
                   std::to_string(probe.waited.count()) + " ms" + (unheard.empty() ? "" : " more") +
                   " to " + probeLabel(probe.probe);
    }
    m_report.error("no reply " + unheard +
                   ": at another rate than the line's the module hears no probe "
                   "(find-rate tries each rate)" +
                   hint);
    return ExitStatus::NoReply;
}

ExitStatus OutcomeReport::said(const Outcomes::Confirmed& confirmed) {
    const std::string what = settingLabel(confirmed.setting);
    // A refused read-back is only noted; the setting still counts as a success.
    if (confirmed.readBack == ReadBack::Refused)
        m_report.note("the module took the " + what +
                      ", as its reply said, but refused to report it back (" +
                      quotedLineText(confirmed.readBackReply) + ")");
    // Only a rate with a known set gets a note about how to talk to the module next.
    if (confirmed.setting != Outcomes::Setting::ModuleRate || !m_set)
        return ExitStatus::Success;
    const std::string rate = utf8FromText(confirmed.value);
    // `before` is the invocation's rate, the rate the module's commands ran at, not any rate
    // changed during the run.
    const std::string before = std::to_string(m_invocation.lineRate);
    switch (*m_set) {
    case CommandSet::Plain:
        m_report.note("the module talks at " + rate + " baud from now on: give --baud " + rate +
                      " to talk to it");
        break;
    case CommandSet::OkPlus:
        m_report.note("the module takes " + rate +
                      " baud at its next power-up: power it off and on, then give --baud " + rate +
                      " to talk to it");
        break;
    case CommandSet::CrLf:
        // CR LF has three cases: the read-back was heard at the new rate, or only noise was heard
        // at the old one, or its command mode kept its rate.
        if (confirmed.readAtNewRate)
            m_report.note("the module moved to " + rate +
                          " baud at once, its commands too (read back there): give --baud " + rate +
                          " to talk to it");
        else if (confirmed.readBack == ReadBack::Noise)
            m_report.note("the module took the rate, as its reply said, but answered the read-back "
                          "at " +
                          before + " baud with " + quotedLineText(confirmed.readBackReply) +
                          " and nothing at " + rate + " baud: if it no longer answers at " +
                          before + " baud, give --baud " + rate);
        else
            m_report.note("the module's data mode runs at " + rate +
                          " baud; its command mode keeps its rate, so give --baud " + before +
                          " for its commands as before");
        break;
    }
    return ExitStatus::Success;
}

ExitStatus OutcomeReport::said(const Outcomes::Mended& mended) {
    // An OK+ mend rewrote the rate it will store for its next power-up, while a Plain mend moved a
    // module back that had changed its rate at once.
    if (mended.set == CommandSet::OkPlus)
        m_report.note("mended: " + utf8FromText(mended.command) + " keeps the module at " +
                      baud(mended.rate) +
                      ", the rate it runs at now, after its next power-up (it had stored " +
                      (mended.hadStored ? baud(*mended.hadStored) : "a rate of its own table") +
                      ")");
    else
        m_report.note("mended: the module ran at " + baud(mended.ranAt) +
                      " at once and was set back to " + baud(mended.rate));
    return ExitStatus::Success;
}

ExitStatus OutcomeReport::said(const Outcomes::OtherSetReply& shown) {
    // The reply revealed the real set, so m_set and the report both switch to it.
    m_set = shown.shown;
    m_report.commandSet(shown.shown);
    const bool given = m_invocation.commandSet.has_value();
    m_report.error("the module answered " + quotedLineText(shown.reply) + " as a module of " +
                   label(shown.shown) + " does, not of " + label(shown.assumed) +
                   (given ? " given with --command-set" : " the probe found") + "; " +
                   doneText(shown) + "; nothing more of what was asked went out (--command-set " +
                   std::string(commandSetName(shown.shown)) + " talks to it)");
    // A set given with --command-set makes this OtherCommandSet; a set only guessed by the probe
    // makes it NoReply.
    return given ? ExitStatus::OtherCommandSet : ExitStatus::NoReply;
}

ExitStatus OutcomeReport::said(const Outcomes::Refused& refused) {
    m_report.error(refused.reason);
    return ExitStatus::RefusedInput;
}

ExitStatus OutcomeReport::said(const Outcomes::InfoValue& value) {
    // A value that carries a number is reported as a number; otherwise it is reported as text.
    if (value.number)
        m_report.value(value.key, *value.number);
    else
        m_report.value(value.key, value.text);
    return ExitStatus::Success;
}
