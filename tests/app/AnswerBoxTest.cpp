// SPDX-License-Identifier: GPL-3.0-or-later
// The answer box's receive side over a box of the answer box's size: batching
// within a frame never changes which lines the box ends up with.
#include "AnswerBox.h"

#include "AnswerEdit.h"
#include "FormDriver.h"

#include <QElapsedTimer>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>

namespace {

QStringList lines(const AnswerEdit& box) {
    QStringList result;
    for (std::uint64_t line = 0; line < box.text().lineCount(); ++line)
        result << QString::fromStdU16String(box.text().lineText(line));
    return result;
}

// True when the box's last line lies within its view.
bool newestLineInView(AnswerEdit& box) {
    return box.viewport()->rect().contains(box.cursorRect(box.text().size()));
}

class AnswerBoxTest : public ::testing::Test {
protected:
    AnswerBoxTest() {
        box.resize(347, 91);
        box.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&box));
        QObject::connect(&box, &AnswerEdit::entriesAppended, &box, [this] { ++edits; });
    }

    AnswerEdit box;
    AnswerBox answers{box};
    int edits = 0;
};

TEST_F(AnswerBoxTest, ABurstGoesInAtTheFramesEndAsOneLinePerChunkInOrder) {
    QStringList chunks;
    for (int i = 0; i < 200; ++i)
        chunks << QString("chunk %1").arg(i);
    chunks << "a\r\nb"
           << "\r"
           << ""
           << "c\n";

    for (const QString& chunk : chunks)
        answers.append(chunk.toStdString());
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
        answers.append(chunks.last().toStdString());
        QTest::qWait(1);
    }
    return chunks;
}

TEST_F(AnswerBoxTest, AStreamThatKeepsComingGoesInLessOftenThanEveryFrameEachChunkItsOwnLine) {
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
    box.setFocus();
    box.selectAll();
    QTest::keyClick(&box, Qt::Key_Delete);
    ASSERT_EQ(box.text().size(), 0u);
    QTest::qWait(2 * AnswerBox::kFrameMs);
    answers.append("again");
    EXPECT_EQ(lines(box), QStringList{"again"});
}

TEST_F(AnswerBoxTest, TheNewestLineComesIntoViewAlsoAfterTheUserScrolledUp) {
    for (int i = 0; i < 40; ++i) {
        answers.append("line " + std::to_string(i) +
                       " with words enough to wrap at this width, once");
        answers.flush();
    }
    QTest::qWait(0);
    EXPECT_TRUE(newestLineInView(box));
    box.setFocus();
    QTest::keyClick(&box, Qt::Key_Home, Qt::ControlModifier);
    ASSERT_EQ(box.viewTop(), AnswerEdit::LinePlace{});
    ASSERT_FALSE(newestLineInView(box));

    QTest::qWait(2 * AnswerBox::kFrameMs);
    answers.append("newest");
    EXPECT_TRUE(newestLineInView(box));
    EXPECT_EQ(lines(box).last(), "newest");
}

} // namespace
