// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QElapsedTimer>
#include <QTimer>

#include <string>
#include <vector>

class AnswerEdit;

// How the answer box takes what the module sent: each received chunk becomes one
// new entry, exactly as read, never joined with the entry before (see
// AnswerText::appendEntry for the line breaks inside a chunk).
//
// A chunk that comes after a quiet spell goes in at once, so a reply shows without
// delay; chunks that follow it within a display frame wait and go in together, in
// order, as one edit at the frame's end, which the box lays out and paints once.
// Once a stream has kept coming for a while, nobody reads along at the frame rate:
// its batches then go in further apart. The newest entry is scrolled into view
// after every insert, wherever the user had scrolled to.
class AnswerBox {
public:
    // About one display frame; no chunk for this long is a quiet spell.
    static constexpr int kFrameMs = 16;
    // A stream that has come without a quiet spell for this long is one nobody reads
    // chunk by chunk; its batches then go in this far apart.
    static constexpr int kSustainedMs = 100;
    static constexpr int kStreamFrameMs = 100;

    explicit AnswerBox(AnswerEdit& box);
    AnswerBox(const AnswerBox&) = delete;
    AnswerBox& operator=(const AnswerBox&) = delete;

    // A chunk as received: one byte per character.
    void append(std::string chunk);
    // Puts every waiting chunk into the box now.
    void flush();
    bool hasPending() const { return !m_pending.empty(); }

private:
    void insertPending();

    AnswerEdit& m_box;
    std::vector<std::string> m_pending;
    QTimer m_frameEnd;
    QElapsedTimer m_sinceInsert;
    QElapsedTimer m_sinceChunk;
    QElapsedTimer m_streamFor; // since the first chunk after the last quiet spell
};
