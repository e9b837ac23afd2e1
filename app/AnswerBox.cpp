#include "AnswerBox.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>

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
    m_pending.append(chunk);
    if (m_frameEnd.isActive())
        return;
    const qint64 sinceInsert = m_sinceInsert.isValid() ? m_sinceInsert.elapsed() : kFrameMs;
    if (sinceInsert >= kFrameMs)
        insertPending();
    else
        m_frameEnd.start(static_cast<int>(kFrameMs - sinceInsert));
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
    end.insertText(text);
    scrollToNewest();
    releaseLayoutsAboveView();
    m_sinceInsert.start();
}

void AnswerBox::scrollToNewest() {
    QScrollBar& scrollBar = *m_box.verticalScrollBar();
    scrollBar.setValue(scrollBar.maximum());
}

void AnswerBox::releaseLayoutsAboveView() {
    const QTextDocument& document = *m_box.document();
    const int firstInView =
        document.findBlockByLineNumber(m_box.verticalScrollBar()->value()).blockNumber();
    const int releaseBelow = firstInView - kLaidOutAboveView;
    // Entries the user deleted shift the numbers down; start again where they are.
    m_layoutsReleasedBelow = std::min(m_layoutsReleasedBelow, std::max(releaseBelow, 0));
    int number = m_layoutsReleasedBelow;
    for (QTextBlock block = document.findBlockByNumber(number);
         block.isValid() && number < releaseBelow; block = block.next(), ++number) {
        // Inside a document the text of a block's layout is never used: setting it
        // only drops the lines and glyphs, and the document lays the block out anew
        // when it is next needed.
        block.layout()->setText(QString());
    }
    m_layoutsReleasedBelow = std::max(m_layoutsReleasedBelow, releaseBelow);
}
