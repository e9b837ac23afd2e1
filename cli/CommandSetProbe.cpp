// SPDX-License-Identifier: GPL-3.0-or-later
#include "CommandSetProbe.h"

#include "ModuleCommands.h"
#include "ModuleReplies.h"
#include "OkPlusCommands.h"
#include "SilenceTexts.h"

#include <algorithm>

namespace {

using Outcome = ModuleConversation::Reply::Outcome;
using Kind = ProbeFinding::Kind;
using std::chrono::milliseconds;

// How long a module takes to answer a probe on a line already known quiet: a few
// milliseconds after the command's end, more over a radio link's round trip.
constexpr milliseconds kQuietLineAnswer{250};

constexpr char kAtLabel[] = "\"AT\" (the probe of this program's own and the OK+ command set)";
constexpr char kLineEndLabel[] = "\"AT\" ended by CR LF (the CR LF command set's)";

class Probing {
public:
    Probing(ModuleDialogue& dialogue, ProbeScope scope) : m_dialogue(dialogue), m_scope(scope) {}

    ProbeFinding run(bool atWaiting) {
        if (m_dialogue.givenSet() == CommandSet::CrLf)
            return lineEndFirst();
        return atFirst(atWaiting);
    }

private:
    milliseconds fullWait() const { return m_dialogue.invocation().replyTimeout; }
    milliseconds quietWait() const { return std::min(fullWait(), kQuietLineAnswer); }
    bool crossChecks() const { return m_scope == ProbeScope::CrossCheck || !m_dialogue.givenSet(); }

    // The reply to a probe; a silence is noted with the probe's label.
    ModuleDialogue::Reply probe(const std::u16string& text, bool waiting, milliseconds wait,
                                const char* label) {
        ModuleDialogue::Reply reply =
            waiting ? m_dialogue.hear(text, wait) : m_dialogue.exchange(text, wait);
        m_finding.probesLeft = m_finding.probesLeft && reply.commandLeft;
        if (reply.outcome == Outcome::Silent) {
            m_finding.unheard += (m_finding.unheard.empty() ? "" : ", nor ") +
                                 std::string("within ") + std::to_string(wait.count()) + " ms" +
                                 (m_finding.unheard.empty() ? "" : " more") + " to " + label;
        }
        return reply;
    }

    ProbeFinding found(CommandSet set) {
        const auto given = m_dialogue.givenSet();
        m_finding.kind = !given || *given == set ? Kind::Found : Kind::OtherSet;
        m_finding.set = set;
        return m_finding;
    }

    ProbeFinding ended(Kind kind, std::u16string reply = {}) {
        m_finding.kind = kind;
        m_finding.reply = std::move(reply);
        return m_finding;
    }

    ProbeFinding atFirst(bool atWaiting) {
        const ModuleDialogue::Reply at =
            probe(ModuleCommands::probe(), atWaiting, fullWait(), kAtLabel);
        if (at.outcome == Outcome::Interrupted)
            return ended(Kind::Interrupted);
        if (at.outcome == Outcome::Answered) {
            if (!at.text.starts_with(u"OK"))
                return ended(Kind::Unexpected, at.text);
            // Given the set, the user's word stands: both sets answer "AT" alike.
            if (const auto given = m_dialogue.givenSet())
                return found(*given);
            return tellAtSetsApart();
        }
        if (!crossChecks())
            return ended(Kind::Silence);
        return lineEndProbe(quietWait(), Kind::Silence);
    }

    ProbeFinding lineEndFirst() {
        const ModuleDialogue::Reply reply = lineEndReply(fullWait());
        if (reply.outcome != Outcome::Silent)
            return lineEndFinding(reply);
        if (!crossChecks())
            return ended(Kind::Silence);
        const ModuleDialogue::Reply at =
            probe(ModuleCommands::probe(), false, quietWait(), kAtLabel);
        if (at.outcome == Outcome::Interrupted)
            return ended(Kind::Interrupted);
        if (at.outcome == Outcome::Silent)
            return ended(Kind::Silence);
        if (!at.text.starts_with(u"OK"))
            return ended(Kind::Unexpected, at.text);
        return tellAtSetsApart();
    }

    // CR LF "AT" CR LF: a CR LF module holds an unanswered "AT", or the noise it heard
    // at another rate, as the start of a line; the leading CR LF ends that line and
    // "AT" CR LF follows on a clean one.
    ModuleDialogue::Reply lineEndReply(milliseconds wait) {
        return probe(ModuleCommands::lineEndProbe(), false, wait, kLineEndLabel);
    }

    ProbeFinding lineEndProbe(milliseconds wait, Kind onSilence) {
        const ModuleDialogue::Reply reply = lineEndReply(wait);
        if (reply.outcome == Outcome::Silent)
            return ended(onSilence);
        return lineEndFinding(reply);
    }

    // Noise at a wrong rate hardly ever holds CR LF, so it is not taken for an answer.
    ProbeFinding lineEndFinding(const ModuleDialogue::Reply& reply) {
        if (reply.outcome == Outcome::Interrupted)
            return ended(Kind::Interrupted);
        if (!ModuleReplies::holdsLineEnd(reply.text))
            return ended(Kind::Unexpected, reply.text);
        return found(CommandSet::CrLf);
    }

    // "AT+VERS?" does nothing to a module of this program's own set, which answers no
    // query it doesn't know; an "OK+" module answers it with its version.
    ProbeFinding tellAtSetsApart() {
        const ModuleDialogue::Reply reply =
            m_dialogue.exchange(OkPlusCommands::query(OkPlusCommands::Query::Version), quietWait());
        if (reply.outcome == Outcome::Interrupted)
            return ended(Kind::Interrupted);
        return found(reply.outcome == Outcome::Answered ? CommandSet::OkPlus : CommandSet::Plain);
    }

    ModuleDialogue& m_dialogue;
    ProbeScope m_scope;
    ProbeFinding m_finding;
};

} // namespace

ProbeFinding openAndProbe(ModuleDialogue& dialogue, int lineRate, ProbeScope scope) {
    const bool atFirst = dialogue.givenSet() != CommandSet::CrLf;
    dialogue.open(lineRate, atFirst ? ModuleConversation::OnOpen::Probe
                                    : ModuleConversation::OnOpen::SendNothing);
    return Probing(dialogue, scope).run(atFirst);
}

ProbeFinding probeAgain(ModuleDialogue& dialogue, ProbeScope scope) {
    return Probing(dialogue, scope).run(false);
}

ExitStatus probeStatus(ModuleDialogue& dialogue, const ProbeFinding& finding) {
    Report& report = dialogue.report();
    switch (finding.kind) {
    case Kind::Found:
        dialogue.takeCommandSet(*finding.set);
        report.commandSet(*finding.set);
        return ExitStatus::Success;
    case Kind::OtherSet:
        report.commandSet(*finding.set);
        report.error("the module takes " + std::string(commandSetLabel(*finding.set)) + ", not " +
                     std::string(commandSetLabel(*dialogue.givenSet())) +
                     " given with --command-set; it was sent only the probes");
        return ExitStatus::OtherCommandSet;
    case Kind::Unexpected:
        return dialogue.unexpected(finding.reply);
    case Kind::Silence: {
        const std::string hint = radioSilenceHint(dialogue.invocation().port);
        // A probe that never left the computer says nothing of the module's rate.
        if (!finding.probesLeft)
            report.error(silenceText(dialogue.invocation().replyTimeout, false) + hint);
        else
            report.error("no reply " + finding.unheard +
                         ": at another rate than the line's the module hears no probe "
                         "(find-rate tries each rate)" +
                         hint);
        return ExitStatus::NoReply;
    }
    case Kind::Interrupted:
        break;
    }
    return ExitStatus::Interrupted;
}

ExitStatus openAndFindSet(ModuleDialogue& dialogue) {
    return probeStatus(
        dialogue, openAndProbe(dialogue, dialogue.invocation().lineRate, ProbeScope::CrossCheck));
}
