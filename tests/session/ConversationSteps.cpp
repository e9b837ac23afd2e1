// SPDX-License-Identifier: GPL-3.0-or-later
#include "ConversationSteps.h"

#include <stdexcept>

using namespace std::chrono_literals;

// Time starts 1000 h past the TimePoint's zero, not at it; elapsed() counts from there.
ConversationSteps::ConversationSteps(Conversation::Settings settings, Module module)
    : m_conversation(settings), m_module(std::move(module)), m_start(TimePoint{} + 1000h),
      m_now(m_start), m_lineRate(settings.lineRate) {}

// The reply is due kAnswerDelay from now and replaces any reply still pending.
void ConversationSteps::moduleSays(const std::u16string& bytes) {
    m_reply = {m_now + kAnswerDelay, bytes};
}

// Each step first drains the outcomes, following rate changes. Then it makes at most one write and
// asks the module about it. Otherwise it moves the time on to the reply or the wake-up, whichever
// comes first. After 10000 steps it gives up.
void ConversationSteps::run() {
    for (int step = 0; step < 10000; ++step) {
        while (std::optional<Outcome> outcome = m_conversation.poll()) {
            if (const auto* rate = std::get_if<Outcomes::LineRate>(&*outcome))
                m_lineRate = rate->rate;
            m_outcomes.push_back(std::move(*outcome));
        }
        // After a write the loop starts over without moving the time, so outcomes and further
        // writes due at the same instant all come out first.
        if (std::optional<std::u16string> bytes = m_conversation.pollTransmit(m_now)) {
            m_writes.push_back({*bytes, m_now, m_lineRate});
            if (m_lastReplyAt)
                m_pauses.push_back(
                    std::chrono::duration_cast<std::chrono::milliseconds>(m_now - *m_lastReplyAt));
            // A module reply replaces any pending one, including one set by moduleSays.
            if (std::optional<std::u16string> reply = m_module(*bytes, m_lineRate))
                m_reply = {m_now + kAnswerDelay, *reply};
            continue;
        }
        const std::optional<TimePoint> wake = m_conversation.pollTimeout();
        // With no wake-up and no reply pending, the conversation must be idle; anything else would
        // wait forever.
        if (!wake && !m_reply) {
            if (!m_conversation.idle())
                throw std::logic_error("the conversation waits for nothing");
            return;
        }
        // On a tie the reply goes first: a reply at +20 ms and a wake-up at +20 ms deliver the
        // reply.
        if (m_reply && (!wake || m_reply->first <= *wake)) {
            // max keeps the time from going back when the due moment already lies in the past.
            m_now = std::max(m_now, m_reply->first);
            m_lastReplyAt = m_now;
            // The reply is moved out and cleared before it is handed over, so no stale reply is
            // left pending.
            const std::u16string bytes = std::move(m_reply->second);
            m_reply.reset();
            m_conversation.handleReceived(bytes, m_now);
        } else {
            m_now = std::max(m_now, *wake);
            m_conversation.handleTimeout(m_now);
        }
    }
    // Reached only when 10000 steps pass without the conversation going idle.
    throw std::logic_error("the conversation never ends");
}

std::vector<std::u16string> ConversationSteps::written() const {
    std::vector<std::u16string> texts;
    for (const Write& write : m_writes)
        texts.push_back(write.bytes);
    return texts;
}

std::vector<std::chrono::milliseconds> ConversationSteps::pausesAfterReplies() const {
    return m_pauses;
}

std::chrono::milliseconds ConversationSteps::elapsed() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(m_now - m_start);
}
