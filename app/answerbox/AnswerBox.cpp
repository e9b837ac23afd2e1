// SPDX-License-Identifier: GPL-3.0-or-later
#include "AnswerBox.h"

#include "AnswerEdit.h"

AnswerBox::AnswerBox(AnswerEdit& box) : m_box(box) {
    m_frameEnd.setSingleShot(true);
    m_frameEnd.setTimerType(Qt::PreciseTimer);
    // The timeout runs in m_box's context, so it is dropped if the box goes first.
    QObject::connect(&m_frameEnd, &QTimer::timeout, &m_box, [this] { insertPending(); });
}

void AnswerBox::append(std::string chunk) {
    // The first chunk, or one after a quiet spell of at least kFrameMs, starts a new stream.
    if (!m_sinceChunk.isValid() || m_sinceChunk.elapsed() >= kFrameMs)
        m_streamFor.start();
    m_sinceChunk.start();
    m_pending.push_back(std::move(chunk));
    if (m_frameEnd.isActive())
        return;
    // For example, a chunk 50 ms into a stream and 5 ms after an insert waits 11 ms; 150 ms in, it
    // waits 95 ms.
    const int frame = m_streamFor.elapsed() >= kSustainedMs ? kStreamFrameMs : kFrameMs;
    // With no insert yet, a whole frame counts as passed, so the first chunk goes in at once.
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
    if (m_pending.empty())
        return;
    m_box.appendEntries(m_pending);
    m_pending.clear();
    m_sinceInsert.start();
}
