// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QElapsedTimer>
#include <QStringList>
#include <QTimer>

#include <deque>

class QPlainTextEdit;

// How the answer box takes what the module sent: each received chunk becomes one
// new entry, exactly as read, never joined with the entry before. The box keeps
// every character but CR and LF, which it holds as line breaks: CR LF, a lone CR
// and a lone LF each end a line inside the chunk's entry.
//
// A stream at line speed would otherwise cost one document edit, one layout and
// one repaint per chunk. So a chunk that comes after a quiet spell goes in at once,
// and chunks that follow it within a display frame wait and go in together, in
// order, as one edit at the frame's end. Once a stream has kept coming for a while,
// nobody reads along at the frame rate: its batches then go in further apart,
// which saves most of the layout and painting. Received text is no undo history (the
// whole box has none: its document can't leave an edit out of the history), and
// the newest entry is scrolled into view after every insert, wherever the user
// had scrolled to.
class AnswerBox {
public:
    // About one display frame; no chunk for this long is a quiet spell.
    static constexpr int kFrameMs = 16;
    // A stream that has come without a quiet spell for this long is one nobody reads
    // chunk by chunk; its batches then go in this far apart.
    static constexpr int kSustainedMs = 100;
    static constexpr int kStreamFrameMs = 100;

    explicit AnswerBox(QPlainTextEdit& box);
    AnswerBox(const AnswerBox&) = delete;
    AnswerBox& operator=(const AnswerBox&) = delete;

    void append(const QString& chunk);
    // Puts every waiting chunk into the box now.
    void flush();
    bool hasPending() const { return !m_pending.isEmpty(); }

private:
    void insertPending();
    // Returns the number of the first entry told to keep its glyphs.
    int keepGlyphsOfEntriesInView();
    void scrollToNewest();
    // Entries that were in view at an insert (or from `firstLaidOut` on) were laid
    // out for it; once far above the view they give back their layout's lines and
    // glyphs (the box makes them again if they are ever shown). Entries never in
    // view never get a layout.
    void releaseLayoutsAboveView(int firstLaidOut);

    QPlainTextEdit& m_box;
    QStringList m_pending;
    QTimer m_frameEnd;
    QElapsedTimer m_sinceInsert;
    QElapsedTimer m_sinceChunk;
    QElapsedTimer m_streamFor; // since the first chunk after the last quiet spell
    struct BlockRange {
        int begin;
        int end;
    };
    std::deque<BlockRange> m_laidOut; // in view at an insert and not released yet, in order
    int m_laidOutEnd = 0;             // one past the last block recorded in m_laidOut
};
