// SPDX-License-Identifier: GPL-3.0-or-later
#include "PlainTextEditBox.h"

#include "PlainTextAnswers.h"

#include <QFontMetricsF>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace {
// How many blocks above the first visible one keep their layouts; releaseLayoutsAboveView clears
// the text of any tracked block further up.
constexpr int kLaidOutAboveView = 32;
} // namespace

PlainTextEditBox::PlainTextEditBox() {
    m_box.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_box.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_box.setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_box.setTabChangesFocus(true);
    m_box.setUndoRedoEnabled(false);
}

void PlainTextEditBox::appendEntries(const std::vector<std::string>& chunks) {
    QTextDocument& document = *m_box.document();
    // The frame's chunks go in as one insert inside one edit block. The blocks near the end are
    // marked to cache their layouts before the block closes. Their first number then bounds the
    // range that releaseLayoutsAboveView records as laid out.
    const QString text = oneInsertForChunks(document, chunks);
    QTextCursor end(&document);
    end.movePosition(QTextCursor::End);
    end.beginEditBlock();
    end.insertText(text);
    const int firstKeepingGlyphs = keepGlyphsOfEntriesInView();
    end.endEditBlock();
    scrollToNewest();
    releaseLayoutsAboveView(firstKeepingGlyphs);
}

std::uint64_t PlainTextEditBox::charactersHeld() const {
    const QTextDocument& document = *m_box.document();
    // Each block's length counts its paragraph separator, and so does the document's last block.
    // Subtracting blockCount therefore leaves only the text: "ab" and "cd" give 6 − 2 = 4.
    return static_cast<std::uint64_t>(document.characterCount() - document.blockCount());
}

void PlainTextEditBox::typeAtEnd(const QString& character) {
    m_box.moveCursor(QTextCursor::End);
    m_box.insertPlainText(character);
}

int PlainTextEditBox::keepGlyphsOfEntriesInView() {
    const QFontMetricsF metrics(m_box.document()->defaultFont());
    // Floored at 1 so the wrap estimate below never divides by zero when the viewport has no width
    // yet.
    const qreal width = std::max<qreal>(m_box.viewport()->width(), 1);
    const qreal linesInView = m_box.viewport()->height() / metrics.lineSpacing();
    qreal lines = 0;
    QTextBlock block = m_box.document()->lastBlock();
    QTextBlock first = block;
    // Walks back from the last block until the estimated lines fill the view. Each block counts as
    // at least one line. A 120-character block at 8 px a character in a 400 px view gives ceil(960
    // / 400) = 3 lines.
    for (; block.isValid() && lines < linesInView; block = block.previous()) {
        block.layout()->setCacheEnabled(true);
        lines += std::max<qreal>(1, std::ceil(block.length() * metrics.averageCharWidth() / width));
        first = block;
    }
    return first.blockNumber();
}

void PlainTextEditBox::scrollToNewest() {
    QScrollBar& scrollBar = *m_box.verticalScrollBar();
    QWidget& view = *m_box.viewport();
    // Painting is held while the scroll bar jumps to its maximum, then restored to whatever it was
    // rather than forced on.
    const bool painting = view.updatesEnabled();
    view.setUpdatesEnabled(false);
    scrollBar.setValue(scrollBar.maximum());
    view.setUpdatesEnabled(painting);
}

void PlainTextEditBox::releaseLayoutsAboveView(int firstLaidOut) {
    const QTextDocument& document = *m_box.document();
    const int blocks = document.blockCount();
    const int firstInView =
        document.findBlockByLineNumber(m_box.verticalScrollBar()->value()).blockNumber();
    // The new range starts at the earlier of the view's first block and the first kept block. It
    // never starts before m_laidOutEnd, so no block is recorded twice.
    const int inViewFrom = std::max(std::min(firstInView, firstLaidOut), m_laidOutEnd);
    if (inViewFrom < blocks) {
        // Extends the last range when the new one adjoins it, so m_laidOut stays ordered and
        // without overlaps.
        if (!m_laidOut.empty() && m_laidOut.back().end == inViewFrom)
            m_laidOut.back().end = blocks;
        else
            m_laidOut.push_back({inViewFrom, blocks});
        m_laidOutEnd = blocks;
    }
    // Can be negative near the top; then nothing is released.
    const int releaseBelow = firstInView - kLaidOutAboveView;
    // Clears ranges from the front. With range {10, 100} and firstInView 60, releaseBelow is 28:
    // blocks 10–27 lose their text and the range becomes {28, 100}. The loop then stops. Only
    // fully cleared ranges are popped.
    while (!m_laidOut.empty() && m_laidOut.front().begin < releaseBelow) {
        BlockRange& range = m_laidOut.front();
        const int end = std::min(range.end, releaseBelow);
        QTextBlock block = document.findBlockByNumber(range.begin);
        for (int number = range.begin; number < end && block.isValid(); ++number) {
            block.layout()->setText(QString());
            block = block.next();
        }
        range.begin = end;
        if (range.begin < range.end)
            break;
        m_laidOut.pop_front();
    }
}
