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
    Form1Receive() {
        form.ComPort1.setPort(module.devicePath());
        click(button(form, "Button1"));
        EXPECT_TRUE(module.waitForReceived("AT", 5s));
    }

    bool waitForLines(const QStringList& lines) {
        return waitUntil([&] { return memoLines(form) == lines; });
    }

    DialogRecorder dialogs;
    VirtualModule module{VirtualModule::Options::recordOnly()};
    TForm1 form;
};

TEST_F(Form1Receive, EachPieceOfAReplyBecomesALineOfItsOwn) {
    module.sendInPieces("OK", 1, 300ms);
    EXPECT_TRUE(waitForLines({"O", "K"})) << memoLines(form).join('|').toStdString();
}

TEST_F(Form1Receive, EveryByteBecomesTheCharacterOfTheSameCode) {
    std::string everyByte;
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
    EXPECT_TRUE(memoLines(form).join(QString()).contains(QChar(0x00E4)));
}

TEST_F(Form1Receive, LineEndsInsideAChunkBreakItsLineAndTheNextChunkStartsANewOne) {
    // The text box holds CR and LF only as line breaks: CR LF, a lone CR and a
    // lone LF each end a line. NUL and every other character stay as they came.
    module.send(std::string("OK\r\nA\0B\rC\nD", 11));
    ASSERT_TRUE(waitForLines({"OK", QString("A") + QChar(0) + "B", "C", "D"}))
        << memoLines(form).join('|').toStdString();
    settle();
    module.send("E");
    EXPECT_TRUE(waitForLines({"OK", QString("A") + QChar(0) + "B", "C", "D", "E"}));
}

TEST_F(Form1Receive, NothingIsTrimmedOrJoined) {
    module.send(" a ");
    ASSERT_TRUE(waitForLines({" a "}));
    module.send("\t");
    EXPECT_TRUE(waitForLines({" a ", "\t"}));
}

} // namespace
