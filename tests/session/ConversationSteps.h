// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Conversation.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// Drives a Conversation with no port and no clock: the time is a number moved on to the
// conversation's next wake-up or the module's next reply; the module is a function from
// what was written (and the line's rate) to its reply, or silence.
class ConversationSteps {
public:
    using TimePoint = Conversation::TimePoint;
    using Module =
        std::function<std::optional<std::u16string>(const std::u16string& command, int lineRate)>;

    struct Write {
        std::u16string bytes;
        TimePoint at;
        int lineRate = 0;
    };

    ConversationSteps(Conversation::Settings settings, Module module);

    Conversation& conversation() { return m_conversation; }
    const Conversation& conversation() const { return m_conversation; }
    // Runs until the conversation is idle; the module answers `answerDelay` after a write.
    void run();
    // The module said something on its own (the reply to "AT" written at open), now.
    void moduleSays(const std::u16string& bytes);

    const std::vector<Write>& writes() const { return m_writes; }
    std::vector<std::u16string> written() const;
    const std::vector<Outcome>& outcomes() const { return m_outcomes; }
    // The outcomes of one kind, in order.
    template <typename T> std::vector<T> all() const {
        std::vector<T> found;
        for (const Outcome& outcome : m_outcomes)
            if (const T* one = std::get_if<T>(&outcome))
                found.push_back(*one);
        return found;
    }
    template <typename T> bool has() const { return !all<T>().empty(); }
    // When the module's last reply before each write ended; the write's distance from it.
    std::vector<std::chrono::milliseconds> pausesAfterReplies() const;
    std::chrono::milliseconds elapsed() const;
    int lineRate() const { return m_lineRate; }

    static constexpr std::chrono::milliseconds kAnswerDelay{20};

private:
    Conversation m_conversation;
    Module m_module;
    TimePoint m_start;
    TimePoint m_now;
    int m_lineRate;
    std::optional<std::pair<TimePoint, std::u16string>> m_reply;
    std::optional<TimePoint> m_lastReplyAt;
    std::vector<Write> m_writes;
    std::vector<std::chrono::milliseconds> m_pauses;
    std::vector<Outcome> m_outcomes;
};
