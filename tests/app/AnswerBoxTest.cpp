// SPDX-License-Identifier: GPL-3.0-or-later
// The answer box's receive side over a text box of the answer box's size:
// batching within a frame never changes which lines the box ends up with.
#include "AnswerBox.h"

#include "FormDriver.h"

#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>

#include <gtest/gtest.h>

#include <chrono>

namespace {

QStringList lines(const QPlainTextEdit& box) {
    QStringList result;
    for (QTextBlock block = box.document()->begin(); block.isValid(); block = block.next())
        result << block.text();
    return result;
}

// True when the box's last line lies within its view.
bool newestLineInView(QPlainTextEdit& box) {
    QTextCursor end(box.document());
    end.movePosition(QTextCursor::End);
    return box.viewport()->rect().contains(box.cursorRect(end));
}

class AnswerBoxTest : public ::testing::Test {
protected:
    AnswerBoxTest() {
        box.resize(347, 91);
        box.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        box.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&box));
    }

    QPlainTextEdit box;
    AnswerBox answers{box};
};

TEST_F(AnswerBoxTest, ABurstGoesInAtTheFramesEndAsOneLinePerChunkInOrder) {
    QStringList chunks;
    for (int i = 0; i < 200; ++i)
        chunks << QString("chunk %1").arg(i);
    chunks << "a\r\nb"
           << "\r"
           << ""
           << "c\n";
    int edits = 0;
    QObject::connect(box.document(), &QTextDocument::contentsChange, &box,
                     [&](int, int, int) { ++edits; });

    for (const QString& chunk : chunks)
        answers.append(chunk);
    // After a quiet spell the first chunk is shown at once; the rest wait for the frame.
    EXPECT_EQ(lines(box), QStringList{"chunk 0"});
    EXPECT_TRUE(answers.hasPending());

    QStringList expected = chunks.mid(0, 200);
    expected << "a"
             << "b"
             << ""
             << ""
             << ""
             << "c"
             << "";
    EXPECT_TRUE(waitUntil([&] { return !answers.hasPending(); }));
    EXPECT_EQ(lines(box), expected);
    EXPECT_EQ(edits, 2);
}

TEST_F(AnswerBoxTest, AChunkAfterAQuietSpellIsShownAtOnce) {
    answers.append("OK");
    QTest::qWait(2 * AnswerBox::kFrameMs);
    answers.append("OKsetname");
    EXPECT_FALSE(answers.hasPending());
    EXPECT_EQ(lines(box), QStringList({"OK", "OKsetname"}));
}

// Appends numbered chunks as fast as the loop goes, events processed between them,
// for `duration`: a stream without a quiet spell. Returns the chunks appended.
QStringList streamFor(AnswerBox& answers, std::chrono::milliseconds duration) {
    QStringList chunks;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < duration.count()) {
        chunks << QString("piece %1").arg(chunks.size());
        answers.append(chunks.last());
        QTest::qWait(1);
    }
    return chunks;
}

TEST_F(AnswerBoxTest, AStreamThatKeepsComingGoesInLessOftenThanEveryFrameEachChunkItsOwnLine) {
    int edits = 0;
    QObject::connect(box.document(), &QTextDocument::contentsChange, &box,
                     [&](int, int, int) { ++edits; });
    constexpr std::chrono::milliseconds kStream{600};
    const QStringList chunks = streamFor(answers, kStream);
    answers.flush();
    EXPECT_EQ(lines(box), chunks);
    // Every frame would be about 37 edits; after its first kSustainedMs the stream
    // goes in every kStreamFrameMs (with room for the machine pausing the loop once).
    const int everyFrame = static_cast<int>(kStream.count() / AnswerBox::kFrameMs);
    const int expected = 1 + AnswerBox::kSustainedMs / AnswerBox::kFrameMs +
                         static_cast<int>(kStream.count()) / AnswerBox::kStreamFrameMs;
    EXPECT_LE(edits, expected + AnswerBox::kSustainedMs / AnswerBox::kFrameMs + 2);
    EXPECT_LT(edits, everyFrame);
}

TEST_F(AnswerBoxTest, AReplyAfterAQuietSpellIsShownAtOnceAlsoAfterALongStream) {
    QStringList chunks = streamFor(answers, std::chrono::milliseconds(300));
    QTest::qWait(2 * AnswerBox::kStreamFrameMs);
    ASSERT_FALSE(answers.hasPending());
    answers.append("OK");
    EXPECT_FALSE(answers.hasPending());
    chunks << "OK";
    EXPECT_EQ(lines(box), chunks);
}

TEST_F(AnswerBoxTest, FlushShowsTheWaitingChunksNow) {
    answers.append("first");
    answers.append("second");
    ASSERT_TRUE(answers.hasPending());
    answers.flush();
    EXPECT_FALSE(answers.hasPending());
    EXPECT_EQ(lines(box), QStringList({"first", "second"}));
}

TEST_F(AnswerBoxTest, AChunkIntoABoxTheUserEmptiedTakesItsFirstLine) {
    answers.append("OK");
    box.selectAll();
    QTest::keyClick(&box, Qt::Key_Delete);
    ASSERT_TRUE(box.document()->isEmpty());
    QTest::qWait(2 * AnswerBox::kFrameMs);
    answers.append("again");
    EXPECT_EQ(lines(box), QStringList{"again"});
}

TEST_F(AnswerBoxTest, TheNewestLineComesIntoViewAlsoAfterTheUserScrolledUp) {
    for (int i = 0; i < 40; ++i) {
        answers.append(QString("line %1 with words enough to wrap at this width, once").arg(i));
        answers.flush();
    }
    QTest::qWait(0);
    EXPECT_TRUE(newestLineInView(box));
    box.setFocus();
    QTest::keyClick(&box, Qt::Key_Home, Qt::ControlModifier);
    ASSERT_EQ(box.verticalScrollBar()->value(), 0);
    ASSERT_FALSE(newestLineInView(box));

    QTest::qWait(2 * AnswerBox::kFrameMs);
    answers.append("newest");
    EXPECT_TRUE(newestLineInView(box));
    EXPECT_EQ(lines(box).last(), "newest");
}

TEST_F(AnswerBoxTest, LinesScrolledFarOutOfViewAreLaidOutAgainWhenShown) {
    for (int i = 0; i < 300; ++i) {
        answers.append(
            QString("entry %1 that wraps over more than one line at this box's width in any "
                    "of the fonts the program may draw it in")
                .arg(i));
        answers.flush();
    }
    // The second: the first holds the text cursor, whose place the box keeps laid out.
    const QTextBlock early = box.document()->findBlockByNumber(1);
    EXPECT_EQ(early.layout()->lineCount(), 0) << "an entry far out of view holds its layout";
    const int earlyLines = early.lineCount();
    EXPECT_GT(earlyLines, 1);

    box.setFocus();
    QTest::keyClick(&box, Qt::Key_Home, Qt::ControlModifier);
    QTest::qWait(0);
    EXPECT_EQ(early.layout()->lineCount(), earlyLines);
    EXPECT_TRUE(box.viewport()->rect().contains(box.cursorRect(QTextCursor(early))));
}

} // namespace
