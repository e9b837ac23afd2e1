// SPDX-License-Identifier: GPL-3.0-or-later
#include "AnswerBox.h"

#include <QFontMetricsF>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace {
// Entries kept laid out above the first one in view, so that scrolling back a
// little finds them ready.
constexpr int kLaidOutAboveView = 32;
} // namespace

AnswerBox::AnswerBox(QPlainTextEdit& box) : m_box(box) {
    m_box.setUndoRedoEnabled(false);
    m_frameEnd.setSingleShot(true);
    m_frameEnd.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_frameEnd, &QTimer::timeout, &m_box, [this] { insertPending(); });
}

void AnswerBox::append(const QString& chunk) {
    if (!m_sinceChunk.isValid() || m_sinceChunk.elapsed() >= kFrameMs)
        m_streamFor.start();
    m_sinceChunk.start();
    m_pending.append(chunk);
    if (m_frameEnd.isActive())
        return;
    const int frame = m_streamFor.elapsed() >= kSustainedMs ? kStreamFrameMs : kFrameMs;
    const qint64 sinceInsert = m_sinceInsert.isValid() ? m_sinceInsert.elapsed() : frame;
    if (sinceInsert >= frame)
        insertPending();
    else
        m_frameEnd.start(static_cast<int>(frame - sinceInsert));
}

void AnswerBox::flush() {
    m_frameEnd.stop();
    insertPending();
}

void AnswerBox::insertPending() {
    if (m_pending.isEmpty())
        return;
    QTextDocument& document = *m_box.document();
    // Every chunk starts a paragraph of its own, except into a box with nothing in it.
    bool startsNewParagraph = !document.isEmpty();
    QString text;
    for (const QString& chunk : std::as_const(m_pending)) {
        if (startsNewParagraph)
            text += QChar::ParagraphSeparator;
        text += chunk;
        startsNewParagraph = startsNewParagraph || !chunk.isEmpty();
    }
    m_pending.clear();

    QTextCursor end(&document);
    end.movePosition(QTextCursor::End);
    // The box lays the new entries out when the edit ends, so the ones that will be
    // in view can be told first to keep what they shape for the paint after.
    end.beginEditBlock();
    end.insertText(text);
    const int firstKeepingGlyphs = keepGlyphsOfEntriesInView();
    end.endEditBlock();
    scrollToNewest();
    releaseLayoutsAboveView(firstKeepingGlyphs);
    m_sinceInsert.start();
}

int AnswerBox::keepGlyphsOfEntriesInView() {
    // By default a layout drops its shaped glyphs once it has broken the lines, and
    // the paint right after shapes the same text again.
    const QFontMetricsF metrics(m_box.document()->defaultFont());
    const qreal width = std::max<qreal>(m_box.viewport()->width(), 1);
    const qreal linesInView = m_box.viewport()->height() / metrics.lineSpacing();
    qreal lines = 0;
    QTextBlock block = m_box.document()->lastBlock();
    QTextBlock first = block;
    // Lines estimated from the average character width: a wrong guess costs only a
    // second shaping or the glyphs of an entry above the view until it is released.
    for (; block.isValid() && lines < linesInView; block = block.previous()) {
        block.layout()->setCacheEnabled(true);
        lines += std::max<qreal>(1, std::ceil(block.length() * metrics.averageCharWidth() / width));
        first = block;
    }
    return first.blockNumber();
}

void AnswerBox::scrollToNewest() {
    QScrollBar& scrollBar = *m_box.verticalScrollBar();
    // A view that scrolls while it paints lays out every entry between the old top
    // and the new one to learn how far to move its pixels; one that doesn't
    // simply paints anew at the new place, which a batch of new entries needs anyway.
    QWidget& view = *m_box.viewport();
    const bool painting = view.updatesEnabled();
    view.setUpdatesEnabled(false);
    scrollBar.setValue(scrollBar.maximum());
    view.setUpdatesEnabled(painting);
}

void AnswerBox::releaseLayoutsAboveView(int firstLaidOut) {
    const QTextDocument& document = *m_box.document();
    const int blocks = document.blockCount();
    if (blocks < m_laidOutEnd) {
        // The user deleted entries: the recorded numbers no longer name them.
        m_laidOut.clear();
        m_laidOutEnd = 0;
    }
    const int firstInView =
        document.findBlockByLineNumber(m_box.verticalScrollBar()->value()).blockNumber();
    const int inViewFrom = std::max(std::min(firstInView, firstLaidOut), m_laidOutEnd);
    if (inViewFrom < blocks) {
        if (!m_laidOut.empty() && m_laidOut.back().end == inViewFrom)
            m_laidOut.back().end = blocks;
        else
            m_laidOut.push_back({inViewFrom, blocks});
        m_laidOutEnd = blocks;
    }

    const int releaseBelow = firstInView - kLaidOutAboveView;
    while (!m_laidOut.empty() && m_laidOut.front().begin < releaseBelow) {
        BlockRange& range = m_laidOut.front();
        const int end = std::min(range.end, releaseBelow);
        QTextBlock block = document.findBlockByNumber(range.begin);
        for (int number = range.begin; number < end && block.isValid(); ++number) {
            // Inside a document the text of a block's layout is never used: setting
            // it only drops the lines and glyphs.
            block.layout()->setText(QString());
            block = block.next();
        }
        range.begin = end;
        if (range.begin < range.end)
            break;
        m_laidOut.pop_front();
    }
}
