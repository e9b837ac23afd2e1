// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "BenchedBox.h"

#include <QPlainTextEdit>

#include <deque>

// The reference: the answer box as it was before it had a widget of its own, a
// QPlainTextEdit set up as Memo1 was and fed as its receive side fed it. A frame's
// chunks go in as one insert, each after a paragraph separator (into an empty box
// the first takes the first line); no undo history; the newest line scrolled into
// view with the viewport's painting held; the entries about to be in view told to
// keep their glyphs for the paint; entries far above the view giving back their
// layouts.
class PlainTextEditBox : public BenchedBox {
public:
    PlainTextEditBox();

    QWidget* widget() override { return &m_box; }
    void appendEntries(const std::vector<std::string>& chunks) override;
    std::uint64_t charactersHeld() const override;
    void typeAtEnd(const QString& character) override;

private:
    int keepGlyphsOfEntriesInView();
    void scrollToNewest();
    void releaseLayoutsAboveView(int firstLaidOut);

    QPlainTextEdit m_box;
    struct BlockRange {
        int begin;
        int end;
    };
    std::deque<BlockRange> m_laidOut;
    int m_laidOutEnd = 0;
};
