// SPDX-License-Identifier: GPL-3.0-or-later
#include "DialogRecorder.h"
#include "FormDriver.h"
#include "VirtualModule.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// The window connected to a module that answers nothing by itself, so that each
// test decides exactly which bytes arrive and in how many pieces.
class Form1Receive : public ::testing::Test {
protected:
    // Checks how bytes arriving on the serial link become lines in the answer memo. The fixture
    // connects to a record-only module, so the memo shows only what a test sends, in the pieces
    // and at the pace set by sendInPieces, send or startStream. Some tests wrap the port's
    // onRxChar handler to count chunks or bytes before passing them on, then compare memoLines
    // with an exact list of lines.
    Form1Receive() {
        form.ComPort1.setPort(module.devicePath());
        connectTo(form, module);
    }

    // Polls until the memo's lines equal the list exactly and gives false on timeout, so the
    // caller can print what was shown.
    bool waitForLines(const QStringList& lines) {
        return waitUntil([&] { return memoLines(form) == lines; });
    }

    DialogRecorder dialogs;
    VirtualModule module{VirtualModule::Options::recordOnly()};
    TForm1 form;
};

TEST_F(Form1Receive, EachPieceOfAReplyBecomesALineOfItsOwn) {
    // One byte per piece, 300 ms apart, so each byte arrives as a chunk of its own and gets its
    // own line.
    module.sendInPieces("OK", 1, 300ms);
    EXPECT_TRUE(waitForLines({"O", "K"})) << memoLines(form).join('|').toStdString();
}

TEST_F(Form1Receive, EveryByteBecomesTheCharacterOfTheSameCode) {
    std::string everyByte;
    // Every code from 0 to 255 except CR and LF, which would break lines: 254 bytes.
    for (int b = 0; b < 256; ++b) {
        if (b != '\r' && b != '\n')
            everyByte += static_cast<char>(b);
    }
    module.send(everyByte);
    QString expected;
    for (unsigned char b : everyByte)
        expected += QChar(b);
    // However many pieces the line delivers them in, together they are the bytes.
    EXPECT_TRUE(waitUntil([&] { return memoLines(form).join(QString()) == expected; }));
    // A code above 127 must appear as the same code point.
    EXPECT_TRUE(memoLines(form).join(QString()).contains(QChar(0x00E4)));
}

TEST_F(Form1Receive, LineEndsInsideAChunkBreakItsLineAndTheNextChunkStartsANewOne) {
    // The text box holds CR and LF only as line breaks: CR LF, a lone CR and a
    // lone LF each end a line. NUL and every other character stay as they came.
    module.send(std::string("OK\r\nA\0B\rC\nD", 11));
    ASSERT_TRUE(waitForLines({"OK", QString("A") + QChar(0) + "B", "C", "D"}))
        << memoLines(form).join('|').toStdString();
    // Waiting here makes "E" arrive as a chunk of its own, which starts a new line even though "D"
    // had no line end.
    settle();
    module.send("E");
    EXPECT_TRUE(waitForLines({"OK", QString("A") + QChar(0) + "B", "C", "D", "E"}));
}

TEST_F(Form1Receive, CtrlZNeverTakesAwayWhatTheModuleSent) {
    auto* memo = component<AnswerEdit>(form, "Memo1");
    module.send("OK");
    ASSERT_TRUE(waitForLines({"OK"}));
    settle();
    module.send("OKsetname");
    ASSERT_TRUE(waitForLines({"OK", "OKsetname"}));
    memo->setFocus();
    // Three undo presses must leave the received lines, so appends from the module are not on the
    // undo stack.
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(memo, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(memoLines(form), QStringList({"OK", "OKsetname"}));
}

TEST_F(Form1Receive, AStreamOfSmallPiecesArrivesWholeAndInOrderInFewerEditsThanChunks) {
    int chunks = 0;
    // The form's own handler is kept and called from the wrapper, so counting does not change what
    // is shown.
    const std::function<void(int)> receive = form.ComPort1.onRxChar;
    form.ComPort1.onRxChar = [&](int count) {
        ++chunks;
        receive(count);
    };
    int edits = 0;
    QObject::connect(component<AnswerEdit>(form, "Memo1"), &AnswerEdit::entriesAppended, &form,
                     [&] { ++edits; });
    std::string text;
    for (int i = 0; i < 300; ++i)
        text += static_cast<char>('a' + i % 26);
    module.sendInPieces(text, 1, 1ms);
    ASSERT_TRUE(waitUntil([&] { return memoLines(form).join(QString()).size() >= 300; }));
    EXPECT_EQ(memoLines(form).join(QString()), QString::fromStdString(text));
    // Each chunk becomes exactly one line, so the line count equals the number of onRxChar calls.
    EXPECT_EQ(memoLines(form).size(), chunks) << "one line per chunk";
    // Fewer entriesAppended signals than chunks means several chunks went into the memo in one
    // edit.
    EXPECT_LT(edits, chunks) << "chunks of one frame go in together";
}

TEST_F(Form1Receive, DisconnectShowsEverythingReadBeforeItAndNothingAfter) {
    std::size_t bytesRead = 0;
    const std::function<void(int)> receive = form.ComPort1.onRxChar;
    form.ComPort1.onRxChar = [&](int count) {
        bytesRead += static_cast<std::size_t>(count);
        receive(count);
    };
    module.startStream("0123456789");
    // Streams until at least 4096 bytes are read, then disconnects mid-stream.
    ASSERT_TRUE(waitUntil([&] { return bytesRead >= 4096; }));
    click(button(form, "Button1"));
    const QString shownAtClose = memoLines(form).join(QString());
    // The stream has no line ends and each byte is one character, so the shown length must equal
    // the bytes read when the click returns.
    EXPECT_EQ(static_cast<std::size_t>(shownAtClose.size()), bytesRead);
    settle();
    // After settling nothing read past the disconnect may appear.
    EXPECT_EQ(memoLines(form).join(QString()), shownAtClose);
}

TEST_F(Form1Receive, TheNewestReplyComesIntoViewAlsoAfterTheUserScrolledUp) {
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    auto* memo = component<AnswerEdit>(form, "Memo1");
    std::string manyLines;
    for (int i = 0; i < 30; ++i)
        manyLines += "OK" + std::to_string(i) + "\r\n";
    module.send(manyLines);
    ASSERT_TRUE(waitUntil([&] { return memoLines(form).join(QString()).contains("OK29"); }));
    memo->setFocus();
    // Ctrl+Home moves the cursor to the top, scrolling the end out of view.
    QTest::keyClick(memo, Qt::Key_Home, Qt::ControlModifier);
    const auto newestInView = [memo] {
        // True when the cursor rectangle at the very end of the text lies within the visible
        // viewport.
        return memo->viewport()->rect().contains(memo->cursorRect(memo->text().size()));
    };
    ASSERT_FALSE(newestInView());

    // The new reply arrives as a chunk of its own, after the user's scroll.
    settle();
    module.send("OKsetname");
    ASSERT_TRUE(waitUntil([&] { return memoLines(form).last() == "OKsetname"; }));
    EXPECT_TRUE(newestInView());
}

TEST_F(Form1Receive, NothingIsTrimmedOrJoined) {
    module.send(" a ");
    ASSERT_TRUE(waitForLines({" a "}));
    // A chunk holding only a tab still becomes a line, unchanged.
    module.send("\t");
    EXPECT_TRUE(waitForLines({" a ", "\t"}));
}

} // namespace
