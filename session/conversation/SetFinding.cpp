// SPDX-License-Identifier: GPL-3.0-or-later
#include "SetFinding.h"

#include "ModuleCommands.h"
#include "ModuleReplies.h"
#include "OkPlusCommands.h"

#include <array>

namespace SetFinding {

namespace {

using Probe = Outcomes::Silence::Probe;
using Reply = ConversationState::Reply;
using std::chrono::milliseconds;

class Probing {
public:
    Probing(ConversationState& state, Conversation::FindSet how) : m_state(state), m_how(how) {}

    Script<bool> run() {
        if (m_state.givenSet() == CommandSet::CrLf)
            co_return co_await lineEndFirst();
        co_return co_await atFirst();
    }

private:
    bool crossChecks() const { return !m_how.givenSetOnly || !m_state.givenSet(); }

    // A probe's reply, its silence noted.
    Script<Reply> probe(std::u16string text, Probe which, milliseconds wait, bool written) {
        // The wait is begun apart from the await: GCC 12 mishandles co_await inside ?:.
        ConversationState::Ask pending =
            written ? m_state.hear(text, wait) : m_state.ask(text, wait);
        Reply reply = co_await pending;
        note(reply, which, wait);
        co_return reply;
    }

    void note(const Reply& reply, Probe which, milliseconds wait) {
        m_silence.commandLeft = m_silence.commandLeft && reply.commandLeft;
        if (!reply.answered)
            m_silence.probes.push_back({which, wait});
    }

    bool silence() {
        m_state.say(m_silence);
        return false;
    }

    bool found(CommandSet set) {
        const auto given = m_state.givenSet();
        if (given && *given != set) {
            m_state.say(Outcomes::OtherSet{set, *given});
            return false;
        }
        m_state.takeSet(set);
        m_state.say(Outcomes::SetFound{set});
        return true;
    }

    bool unexpected(std::u16string reply) {
        m_state.say(Outcomes::Unexpected{std::move(reply), {}, std::nullopt, {}});
        return false;
    }

    // "AT" met by silence goes out once more, last, for the quiet line's wait: a module of
    // the own or the "OK+" set loses a command that comes too soon after its last reply
    // (to the program's previous run, say), and by then that is long enough ago.
    Script<bool> atFirst() {
        const Reply at = co_await probe(ModuleCommands::probe(), Probe::At, m_state.replyTimeout(),
                                        m_how.atWritten);
        if (at.answered)
            co_return co_await atAnswered(at.text);
        if (crossChecks()) {
            const Reply lineEnd = co_await probe(ModuleCommands::lineEndProbe(), Probe::LineEnd,
                                                 m_state.quietLineWait(), false);
            if (lineEnd.answered)
                co_return lineEndFinding(lineEnd.text);
        }
        if (m_how.repeatSilentProbe) {
            const Reply again =
                co_await probe(ModuleCommands::probe(), Probe::At, m_state.quietLineWait(), false);
            if (again.answered)
                co_return co_await atAnswered(again.text);
        }
        co_return co_await atLineEnded();
    }

    // "AT" CR LF: an "OK+" module that wants each command ended by CR LF answers it, and
    // only it ("OK" CR LF); a CR LF module has answered its own probe by now.
    Script<bool> atLineEnded() {
        if (!crossChecks() && m_state.givenSet() != CommandSet::OkPlus)
            co_return silence();
        const std::u16string text =
            ModuleCommands::withLineEnd(ModuleCommands::probe(), ModuleCommands::LineEnd::CrLf);
        const Reply reply =
            co_await probe(text, Probe::AtLineEnded, m_state.quietLineWait(), false);
        if (!reply.answered)
            co_return silence();
        if (!reply.text.starts_with(u"OK") || !ModuleReplies::holdsLineEnd(reply.text))
            co_return unexpected(reply.text);
        m_state.endCommandsWith(text.substr(ModuleCommands::probe().size()));
        co_return found(CommandSet::OkPlus);
    }

    // The CR LF set keeps no pace, so its probe needs no second try.
    Script<bool> lineEndFirst() {
        const Reply lineEnd = co_await probe(ModuleCommands::lineEndProbe(), Probe::LineEnd,
                                             m_state.replyTimeout(), false);
        if (lineEnd.answered)
            co_return lineEndFinding(lineEnd.text);
        if (!crossChecks())
            co_return silence();
        const Reply at =
            co_await probe(ModuleCommands::probe(), Probe::At, m_state.quietLineWait(), false);
        if (!at.answered)
            co_return co_await atLineEnded();
        co_return co_await atAnswered(at.text);
    }

    Script<bool> atAnswered(std::u16string reply) {
        if (!reply.starts_with(u"OK"))
            co_return unexpected(std::move(reply));
        m_state.noteAtSetsAnswered(true);
        // Given the set, the user's word stands: both sets answer "AT" alike.
        if (const auto given = m_state.givenSet(); given && *given != CommandSet::CrLf)
            co_return found(*given);
        if (m_how.stopBeforeTellingApart && !m_state.givenSet()) {
            m_state.say(Outcomes::AtSetsAnswered{});
            co_return true;
        }
        co_return co_await tellAtSetsApart(m_state);
    }

    // Noise at a wrong rate hardly ever holds CR LF, so it is not taken for an answer.
    bool lineEndFinding(std::u16string reply) {
        if (!ModuleReplies::holdsLineEnd(reply))
            return unexpected(std::move(reply));
        return found(CommandSet::CrLf);
    }

    ConversationState& m_state;
    Conversation::FindSet m_how;
    Outcomes::Silence m_silence;
};

} // namespace

Script<bool> find(ConversationState& state, Conversation::FindSet how) {
    Probing probing(state, how);
    co_return co_await probing.run();
}

Script<bool> tellAtSetsApart(ConversationState& state) {
    using Query = OkPlusCommands::Query;
    bool okPlus = false;
    const std::array<Query, 2> forms{Query::Version, Query::VersionOtherForm};
    for (const Query query : forms) {
        const Reply reply = co_await state.ask(OkPlusCommands::query(query), state.quietLineWait());
        if (reply.answered) {
            okPlus = true;
            break;
        }
    }
    const CommandSet set = okPlus ? CommandSet::OkPlus : CommandSet::Plain;
    if (const auto given = state.givenSet(); given && *given != set) {
        state.say(Outcomes::OtherSet{set, *given});
        co_return false;
    }
    state.takeSet(set);
    state.say(Outcomes::SetFound{set});
    co_return true;
}

} // namespace SetFinding
