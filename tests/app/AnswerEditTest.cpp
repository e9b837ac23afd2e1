// SPDX-License-Identifier: GPL-3.0-or-later
// The answer box against the QPlainTextEdit box it replaces, side by side in the
// window's font and style: the same pixels for the same text, width, scroll place
// and selection, and the same text and selection after the same keys and clicks.
#include "AnswerEdit.h"

#include "AccessibleAnswerEdit.h"
#include "PlainTextAnswers.h"
#include "ProgramFonts.h"
#include "TStyleManager.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGroupBox>
#include <QGuiApplication>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Chunks = std::vector<std::string>;

// Reads the reference's whole document as plain text, so it can be compared with the answer box's
// own plain text.
QString plainText(const QPlainTextEdit& box) {
    return box.document()->toPlainText();
}

// QTextCursor::selectedText marks each break with U+2029, the paragraph separator; turning it into
// '\n' lets the result be compared directly with the answer box's selectedText().
QString selected(const QPlainTextEdit& box) {
    return box.textCursor().selectedText().replace(QChar::ParagraphSeparator, QChar('\n'));
}

// The two boxes, each alone in a window of the answer box's size, in the style and
// font of the program's window; the reference set up as Memo1 was.
class AnswerEditTest : public ::testing::Test {
protected:
    // Runs once for the whole suite, so every test draws in the program's style; the teardown
    // empties the application's style sheet so later suites start plain.
    static void SetUpTestSuite() { TStyleManager::TrySetStyle("Cobalt XEMedia", false); }
    static void TearDownTestSuite() { qApp->setStyleSheet(QString()); }

    // Both boxes get the same font at 8 points and the same 347 x 91 size, and the reference gets
    // the old box's settings: wrap at the widget's width, no scroll bars, Tab moves the focus,
    // undo off. Waiting until both are exposed makes the later grabs and key clicks reach windows
    // that are really shown.
    AnswerEditTest() {
        QFont windowFont = QApplication::font();
        windowFont.setFamily(windowFontFamily());
        windowFont.setPointSize(8);
        // The casts to QWidget* let one initializer list hold both box types.
        for (QWidget* box : {static_cast<QWidget*>(&reference), static_cast<QWidget*>(&box)}) {
            box->setFont(windowFont);
            box->resize(347, 91);
        }
        reference.setLineWrapMode(QPlainTextEdit::WidgetWidth);
        reference.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        reference.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        reference.setTabChangesFocus(true);
        reference.setUndoRedoEnabled(false);
        box.setTabChangesFocus(true);
        reference.show();
        box.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&reference));
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&box));
    }

    // Each chunk one entry, as the old box's receive side put a frame's chunks in,
    // scrolled to the newest.
    void feed(const Chunks& chunks) {
        // The answer box takes the chunks as separate entries, while the reference gets them in a
        // single insertText at its end, built from its current document by oneInsertForChunks, so
        // one feed is one edit there.
        box.appendEntries(chunks);
        QTextCursor end(reference.document());
        end.movePosition(QTextCursor::End);
        end.insertText(oneInsertForChunks(*reference.document(), chunks));
        scrollReferenceToEnd();
    }

    // As the old box's receive side scrolled: with the view's updates off, so no
    // fraction of a pixel is carried over from scrolling painted pixels.
    void scrollReferenceToEnd() {
        // Setting 0 first makes the move to the maximum a real change even when the bar is already
        // at the maximum, since setValue with an unchanged value does nothing.
        reference.viewport()->setUpdatesEnabled(false);
        reference.verticalScrollBar()->setValue(0);
        reference.verticalScrollBar()->setValue(reference.verticalScrollBar()->maximum());
        reference.viewport()->setUpdatesEnabled(true);
    }

    // A plain text box that scrolled while painting carries a fraction of a pixel
    // over; scrolled away and back with its updates off, it is at the line exactly.
    void settleReferenceScroll() {
        // The bar steps one away from its value and back: down by one when it is at the maximum,
        // up by one otherwise; for example, value 12 with maximum 12 goes to 11 and then back to
        // 12.
        QScrollBar& bar = *reference.verticalScrollBar();
        const int value = bar.value();
        reference.viewport()->setUpdatesEnabled(false);
        bar.setValue(value == bar.maximum() ? value - 1 : value + 1);
        bar.setValue(value);
        reference.viewport()->setUpdatesEnabled(true);
    }

    // Gives both boxes the same anchor and position; the anchor may lie after the position, which
    // makes a backward selection.
    void select(int anchor, int position) {
        box.setSelection(static_cast<AnswerEdit::Offset>(anchor),
                         static_cast<AnswerEdit::Offset>(position));
        QTextCursor cursor(reference.document());
        cursor.setPosition(anchor);
        cursor.setPosition(position, QTextCursor::KeepAnchor);
        reference.setTextCursor(cursor);
    }

    // Pixels that differ between the two boxes as drawn now; where, when any do.
    int differingPixels(const std::string& label = "") {
        // Only one of them can have the focus: compare them both without.
        reference.clearFocus();
        // The wait lets the repaints caused by the focus loss happen before either box is grabbed.
        box.clearFocus();
        QTest::qWait(0);
        const QImage expected = reference.grab().toImage();
        const QImage shown = box.grab().toImage();
        // When the two sizes differ, every pixel counts as differing.
        if (expected.size() != shown.size())
            return expected.width() * expected.height();
        int differing = 0;
        QRect where;
        // Each differing pixel adds a 1 x 1 rectangle to where, so where ends up as the bounding
        // box of all differences reported in the failure.
        for (int y = 0; y < expected.height(); ++y) {
            for (int x = 0; x < expected.width(); ++x) {
                if (expected.pixel(x, y) != shown.pixel(x, y)) {
                    ++differing;
                    where |= QRect(x, y, 1, 1);
                }
            }
        }
        // Both pictures are saved under the test's name plus the label, so a failing case can be
        // inspected afterwards.
        if (differing > 0) {
            const std::string name =
                ::testing::UnitTest::GetInstance()->current_test_info()->name() + label;
            expected.save(QString::fromStdString("/tmp/answer-edit-expected-" + name + ".png"));
            shown.save(QString::fromStdString("/tmp/answer-edit-shown-" + name + ".png"));
            ADD_FAILURE() << differing << " pixels differ within (" << where.x() << ", "
                          << where.y() << ") " << where.width() << " x " << where.height();
        }
        return differing;
    }

    // The same keys into both boxes; the texts, carets and selections must agree after each.
    void typeIntoBoth(const std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>>& keys) {
        // All the keys go to the reference first and then to the answer box; activating the window
        // first lets setFocus take effect, so the key clicks reach the focused box.
        for (QWidget* target : {static_cast<QWidget*>(&reference), static_cast<QWidget*>(&box)}) {
            target->activateWindow();
            target->setFocus();
            for (const auto& [key, modifiers] : keys)
                QTest::keyClick(target, key, modifiers);
        }
    }

    // The caret is compared as an offset, so both boxes must count the text in the same units; the
    // selection is compared as text with '\n' breaks.
    void expectSameTextAndSelection() {
        EXPECT_EQ(box.toPlainText(), plainText(reference));
        EXPECT_EQ(box.cursorPosition(),
                  static_cast<AnswerEdit::Offset>(reference.textCursor().position()));
        EXPECT_EQ(box.selectedText(), selected(reference));
    }

    QPlainTextEdit reference;
    AnswerEdit box;
};

// One token longer than a whole line, followed by ordinary words, so the same text exercises both
// a break inside a word and breaks at spaces.
const std::string kLongWords =
    "OK+NAME=a-module-name-without-a-single-space-that-is-longer-than-a-whole-line-of-the-box "
    "followed by words enough to wrap at word boundaries twice over in this box";

// An anchor of -1 means the case selects nothing; only cases with an anchor of 0 or more call
// select().
struct DrawCase {
    const char* name;
    Chunks chunks;
    int anchor = -1; // a selection in both, or none
    int position = -1;
};

// In "everything selected" the two chunks give "OK\n\nOKsetname", which is 13 characters, so 0 to
// 13 covers the whole text.
const DrawCase kDrawCases[] = {
    {"one reply", {"OK"}},
    {"a reply with its line end", {"OK\r\n"}},
    {"each kind of break and chunks split inside CR LF", {"a\r\nb\rc\nd", "e\r", "\nf", "", "g"}},
    {"a word longer than the line and wrapped words", {kLongWords}},
    {"every byte but the breaks", {[] {
         // Builds the 254 byte values from 0 to 255, leaving out only CR and LF, so every other
         // control and high byte is drawn.
         std::string bytes;
         for (int b = 0; b < 256; ++b) {
             if (b != '\r' && b != '\n')
                 bytes += static_cast<char>(b);
         }
         return bytes;
     }()}},
    {"tabs and spaces", {"\tOK", "  two  spaces\t\tand tabs "}},
    {"many entries scrolled to the newest",
     [] {
         Chunks chunks;
         // Every seventh entry (0, 7, …, 56, nine in all) carries the long words, so wrapped and
         // short entries are mixed while the view is scrolled to the end.
         for (int i = 0; i < 60; ++i)
             chunks.push_back("OK" + std::to_string(i) + (i % 7 == 0 ? " " + kLongWords : ""));
         return chunks;
     }()},
    {"a selection over a break", {"first line", "second line"}, 3, 15},
    {"a selection over wrapped lines", {kLongWords}, 10, 150},
    {"everything selected", {"OK\r\n", "OKsetname"}, 0, 13},
};

// For each case, both boxes are emptied, fed and optionally given a selection, then compared at
// 347 wide and again at 211 wide after scrolling both to the end; the width is restored before the
// next case.
TEST_F(AnswerEditTest, DrawsWhatThePlainTextBoxDrew) {
    for (const DrawCase& drawCase : kDrawCases) {
        SCOPED_TRACE(drawCase.name);
        reference.clear();
        // The answer box is emptied by replacing a full selection with nothing, as a user's edit
        // would.
        box.selectAll();
        box.insertText(QString());
        feed(drawCase.chunks);
        if (drawCase.anchor >= 0)
            select(drawCase.anchor, drawCase.position);
        // The pointer difference gives the case's index, which names any saved pictures.
        EXPECT_EQ(differingPixels(std::to_string(&drawCase - kDrawCases)), 0);
        // A narrower box wraps again as the old one did.
        reference.resize(211, 91);
        box.resize(211, 91);
        QTest::qWait(0);
        scrollReferenceToEnd();
        box.scrollToEnd();
        EXPECT_EQ(differingPixels(std::to_string(&drawCase - kDrawCases) + "-narrow"), 0)
            << "after a width change";
        reference.resize(347, 91);
        box.resize(347, 91);
    }
}

// On screen, in a group box of the program's style: the view, opaque over a kept
// picture of what lies under it, shows what a see-through view shows there, also
// after the frame around it changed with the focus coming and going.
TEST_F(AnswerEditTest, OnScreenInItsGroupTheViewShowsWhatLiesUnderItAsBefore) {
    // Builds a fixed-size window containing a group box and moves the tested box into it at the
    // same spot, so both boxes sit on identical backgrounds.
    const auto placed = [](QWidget& window, QWidget& inBox) {
        window.setFixedSize(368, 140);
        auto* group = new QGroupBox(QStringLiteral("Bluetooth answer"), &window);
        group->setGeometry(8, 10, 353, 119);
        inBox.setParent(group);
        inBox.setGeometry(4, 18, 347, 91);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    };
    QWidget referenceWindow;
    QWidget boxWindow;
    placed(referenceWindow, reference);
    placed(boxWindow, box);
    // The 300-character run of x wraps over several lines inside the group.
    feed({"OK", "+NAME:quenlo", std::string(300, 'x')});
    // Giving each box the focus and taking it away, with a pause after each step, lets the frame
    // be redrawn in both states before the screen is grabbed.
    for (QWidget* target : {static_cast<QWidget*>(&reference), static_cast<QWidget*>(&box)}) {
        target->window()->activateWindow();
        target->setFocus();
        QTest::qWait(20);
        target->clearFocus();
        QTest::qWait(20);
    }
    // Grabbing from the screen by window id captures the windows as composed on screen, including
    // what lies under each view, which QWidget::grab would not.
    QScreen& screen = *QGuiApplication::primaryScreen();
    const QImage expected = screen.grabWindow(referenceWindow.winId()).toImage();
    const QImage shown = screen.grabWindow(boxWindow.winId()).toImage();
    ASSERT_FALSE(expected.isNull());
    ASSERT_EQ(expected.size(), shown.size());
    int differing = 0;
    // Each comparison's bool adds 0 or 1 to the count.
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x)
            differing += expected.pixel(x, y) != shown.pixel(x, y);
    EXPECT_EQ(differing, 0);
    // The boxes go back to the fixture, which destroys them after these windows.
    reference.setParent(nullptr);
    box.setParent(nullptr);
}

TEST_F(AnswerEditTest, ScrollsByVisualLinesAsThePlainTextBoxDid) {
    Chunks chunks;
    for (int i = 0; i < 30; ++i)
        chunks.push_back("line " + std::to_string(i) + (i % 5 == 0 ? " " + kLongWords : ""));
    feed(chunks);
    ASSERT_EQ(differingPixels(), 0);
    // After Ctrl+Home the reference may be off by a fraction of a pixel, so it is settled before
    // the pixel comparison.
    typeIntoBoth({{Qt::Key_Home, Qt::ControlModifier}});
    settleReferenceScroll();
    EXPECT_EQ(differingPixels(), 0) << "at the top";
    // PageDown is compared by text and caret only, not by pixels, after each of the four steps.
    for (int step = 0; step < 4; ++step) {
        typeIntoBoth({{Qt::Key_PageDown, Qt::NoModifier}});
        expectSameTextAndSelection();
    }
    typeIntoBoth({{Qt::Key_Down, Qt::NoModifier},
                  {Qt::Key_Down, Qt::ShiftModifier},
                  {Qt::Key_End, Qt::ShiftModifier}});
    expectSameTextAndSelection();

    // The wheel: three visual lines a notch, never past the end.
    box.scrollToEnd();
    const AnswerEdit::LinePlace end = box.viewTop();
    // An angle delta of 120 is one standard wheel notch, here upward, which must move the top
    // above the end.
    QWheelEvent up(QPointF(10, 10), box.viewport()->mapToGlobal(QPointF(10, 10)), QPoint(),
                   QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(box.viewport(), &up);
    EXPECT_LT(box.viewTop(), end);
    // Ten notches down is far more than the distance back, so the top must stop exactly at the
    // end.
    QWheelEvent down(QPointF(10, 10), box.viewport()->mapToGlobal(QPointF(10, 10)), QPoint(),
                     QPoint(0, -1200), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(box.viewport(), &down);
    EXPECT_EQ(box.viewTop(), end);
}

TEST_F(AnswerEditTest, AWiderBoxOrASmallerFontKeepsTheTopOnTheText) {
    // One long logical line from four copies of the long words puts the top of the view inside its
    // wrapped lines.
    feed({"OK", kLongWords + " " + kLongWords + " " + kLongWords + " " + kLongWords});
    ASSERT_GT(box.viewTop().visualLine, 1) << "the top inside the wrapped line";
    // Wider, the line has fewer visual lines than the top was on: the top stays on
    // one of them, and the view ends at the text's end, not past it.
    box.resize(600, 91);
    QTest::qWait(0);
    // After widening, the line has fewer visual lines; the top must fall on one of them, at or
    // before the visual line holding the text's end.
    EXPECT_LE(box.viewTop().visualLine, box.placeOf(box.text().size()).visualLine);
    EXPECT_TRUE(box.viewport()->rect().contains(box.cursorRect(box.text().size())));
    box.resize(347, 91);
    // After shrinking the font to 5 points and scrolling to the end, the end must still be in view
    // and the box must still paint.
    QFont smaller = box.font();
    smaller.setPointSize(5);
    box.setFont(smaller);
    box.scrollToEnd();
    QTest::qWait(0);
    EXPECT_TRUE(box.viewport()->rect().contains(box.cursorRect(box.text().size())));
    EXPECT_FALSE(box.grab().isNull());
}

TEST_F(AnswerEditTest, EditingKeysDoWhatTheyDidInThePlainTextBox) {
    feed({"OK", kLongWords});
    // The fixture turns the reference's undo off, so Ctrl+Z in this sequence must leave both boxes
    // showing the same text.
    const std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>> keys = {
        {Qt::Key_Home, Qt::ControlModifier},
        {Qt::Key_End, Qt::NoModifier},
        {Qt::Key_A, Qt::NoModifier},
        {Qt::Key_Return, Qt::NoModifier},
        {Qt::Key_B, Qt::ShiftModifier},
        {Qt::Key_Backspace, Qt::NoModifier},
        {Qt::Key_Backspace, Qt::NoModifier},
        {Qt::Key_Delete, Qt::NoModifier},
        {Qt::Key_Right, Qt::ControlModifier},
        {Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier},
        {Qt::Key_Right, Qt::NoModifier},
        {Qt::Key_Down, Qt::ShiftModifier},
        {Qt::Key_End, Qt::ShiftModifier},
        {Qt::Key_Backspace, Qt::NoModifier},
        {Qt::Key_Left, Qt::ShiftModifier},
        {Qt::Key_Left, Qt::NoModifier},
        {Qt::Key_Delete, Qt::ControlModifier},
        {Qt::Key_Backspace, Qt::ControlModifier},
        {Qt::Key_Up, Qt::NoModifier},
        {Qt::Key_Home, Qt::ShiftModifier},
        {Qt::Key_X, Qt::NoModifier},
        {Qt::Key_Z, Qt::ControlModifier},
        {Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier},
        {Qt::Key_Enter, Qt::KeypadModifier},
    };
    // The check runs after every key, and the trace names the key index of the first mismatch.
    for (std::size_t i = 0; i < keys.size(); ++i) {
        SCOPED_TRACE("after key " + std::to_string(i));
        typeIntoBoth({keys[i]});
        expectSameTextAndSelection();
    }
}

TEST_F(AnswerEditTest, TextOutsideLatin1IsKeptAndTheClipboardCarriesTheSelection) {
    feed({"OK"});
    box.setFocus();
    QTest::keyClick(&box, Qt::Key_End, Qt::ControlModifier);
    for (const QString& typed :
         {QString(" "), QString::fromUtf8("€"), QString::fromUtf8("ü"), QString::fromUtf8("😀")}) {
        // A key event with Key_unknown and a text delivers the characters as typed input; the
        // emoji arrives as a surrogate pair.
        QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, typed);
        QApplication::sendEvent(&box, &key);
    }
    EXPECT_EQ(box.toPlainText(), QString::fromUtf8("OK €ü😀"));
    // Backspace must remove both halves of the surrogate pair, leaving "OK €ü".
    QTest::keyClick(&box, Qt::Key_Backspace);
    EXPECT_EQ(box.toPlainText(), QString::fromUtf8("OK €ü")) << "a surrogate pair goes at once";

    QTest::keyClick(&box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&box, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8("OK €ü"));
    // Left collapses the full selection to offset 0; Ctrl+Shift+Right then selects "OK " including
    // its space, and Ctrl+X leaves "€ü".
    QTest::keyClick(&box, Qt::Key_Left);
    QTest::keyClick(&box, Qt::Key_Right, Qt::ShiftModifier | Qt::ControlModifier);
    QTest::keyClick(&box, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "OK ") << "a word with the space after it";
    EXPECT_EQ(box.toPlainText(), QString::fromUtf8("€ü"));
    QTest::keyClick(&box, Qt::Key_End);
    // The pasted CR LF must become a single break, giving two lines.
    QGuiApplication::clipboard()->setText("pasted\r\nline");
    QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(box.toPlainText(), QString::fromUtf8("€üpasted\nline"));
    EXPECT_EQ(box.text().lineCount(), 2u);
}

TEST_F(AnswerEditTest, TheMouseSelectsAsInThePlainTextBox) {
    feed({"first words here", kLongWords, "OK"});
    box.scrollToEnd();
    ASSERT_EQ(differingPixels(), 0);
    // Performs the same action on each viewport, then checks that text, caret and selection still
    // agree.
    const auto both = [&](const auto& act) {
        act(reference.viewport());
        act(box.viewport());
        expectSameTextAndSelection();
    };
    // A click, then a shift-click that extends the selection, then a double-click on the same
    // point that selects the word.
    const QPoint inWord(60, 20);
    both([&](QWidget* view) { QTest::mouseClick(view, Qt::LeftButton, {}, inWord); });
    both([&](QWidget* view) {
        QTest::mouseClick(view, Qt::LeftButton, Qt::ShiftModifier, QPoint(150, 50));
    });
    both([&](QWidget* view) { QTest::mouseDClick(view, Qt::LeftButton, {}, inWord); });
    EXPECT_FALSE(box.selectedText().isEmpty());

    // Pressed and dragged below the view: the view follows and the selection grows.
    feed(Chunks(20, "OK"));
    box.setCursorPosition(0);
    box.ensureVisible(0);
    const AnswerEdit::LinePlace top = box.viewTop();
    // The press starts a selection at the top; the move goes to y 200, below the 91-pixel-high
    // box, with the left button held, and the wait lets the view keep following before release.
    QTest::mousePress(box.viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    QMouseEvent drag(QEvent::MouseMove, QPointF(40, 200),
                     box.viewport()->mapToGlobal(QPointF(40, 200)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(box.viewport(), &drag);
    QTest::qWait(450);
    QTest::mouseRelease(box.viewport(), Qt::LeftButton, {}, QPoint(40, 200));
    EXPECT_LT(top, box.viewTop());
    EXPECT_GT(box.selectionEnd(), box.text().lineStart(8));
    EXPECT_EQ(box.selectionStart(), 0u);
}

TEST_F(AnswerEditTest, ATripleClickSelectsTheLine) {
    feed({"OK", "OKsetname with words"});
    box.scrollToEnd();
    // Offset 3 into the second line lies inside "OKsetname", so its rectangle is a point on that
    // line.
    const QRect second = box.cursorRect(box.text().lineStart(1) + 3);
    ASSERT_FALSE(second.isEmpty());
    // A press right after a double-click at the same point makes the third click, which must
    // select the line's text without its break.
    QTest::mouseDClick(box.viewport(), Qt::LeftButton, {}, second.center());
    QTest::mousePress(box.viewport(), Qt::LeftButton, {}, second.center());
    QTest::mouseRelease(box.viewport(), Qt::LeftButton, {}, second.center());
    EXPECT_EQ(box.selectedText(), "OKsetname with words");
}

TEST_F(AnswerEditTest, TheContextMenuIsThePlainTextBoxs) {
    feed({"OK"});
    select(0, 1);
    QGuiApplication::clipboard()->setText("x");
    // Lists each action's text, marking disabled ones "(off)", and deletes the menu, since
    // createStandardContextMenu hands ownership to the caller.
    const auto entries = [](QMenu* menu) {
        QStringList result;
        for (const QAction* action : menu->actions())
            result << action->text() + (action->isEnabled() ? "" : " (off)");
        delete menu;
        return result;
    };
    EXPECT_EQ(entries(box.createStandardContextMenu()),
              entries(reference.createStandardContextMenu()));
    // An empty selection and an empty clipboard change which entries are enabled, so both states
    // are compared.
    select(1, 1);
    QGuiApplication::clipboard()->clear();
    EXPECT_EQ(entries(box.createStandardContextMenu()),
              entries(reference.createStandardContextMenu()));
}

TEST_F(AnswerEditTest, TabMovesTheFocusOn) {
    // Both editors are owned by the window; Tab in the first must move the focus to the next and
    // insert no tab character.
    QWidget window;
    auto* first = new AnswerEdit(&window);
    auto* next = new QPlainTextEdit(&window);
    first->setTabChangesFocus(true);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    first->setFocus();
    QTest::keyClick(first, Qt::Key_Tab);
    EXPECT_TRUE(next->hasFocus());
    EXPECT_TRUE(first->toPlainText().isEmpty());
}

// Paging through 3000 entries from the top must end near the bottom while at most 300 lines keep a
// layout.
TEST_F(AnswerEditTest, LayoutsAreKeptOnlyForAFewHundredLinesHoweverManyAreScrolledThrough) {
    Chunks chunks;
    for (int i = 0; i < 3000; ++i)
        chunks.push_back("entry " + std::to_string(i));
    box.appendEntries(chunks);
    box.setFocus();
    QTest::keyClick(&box, Qt::Key_Home, Qt::ControlModifier);
    for (int page = 0; page < 600; ++page)
        QTest::keyClick(&box, Qt::Key_PageDown);
    EXPECT_GT(box.viewTop().line, 2900u);
    EXPECT_LE(box.laidOutLines(), 300u);
    EXPECT_EQ(box.cursorRect(box.cursorPosition()).isEmpty(), false) << "the caret in view";
}

// What a screen reader asks the box, through the interface Qt hands it.
TEST_F(AnswerEditTest, AScreenReaderReadsTheTextLineByLineAndWordByWord) {
    // The name and description must come back unchanged through the accessible interface.
    box.setAccessibleName("Module answers");
    box.setAccessibleDescription("Every byte the module sends, as it was received");
    feed({"OK", "OKsetname and more words " + kLongWords});
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&box);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::EditableText);
    EXPECT_TRUE(accessible->state().multiLine);
    EXPECT_TRUE(accessible->state().editable);
    EXPECT_EQ(accessible->text(QAccessible::Name), "Module answers");
    EXPECT_EQ(accessible->text(QAccessible::Description),
              "Every byte the module sends, as it was received");
    EXPECT_EQ(accessible->childCount(), 0);

    QAccessibleTextInterface* text = accessible->textInterface();
    ASSERT_NE(text, nullptr);
    const QString whole = box.toPlainText();
    // The count matches QString::size, so offsets are UTF-16 units over the text with '\n' breaks.
    EXPECT_EQ(text->characterCount(), whole.size());
    EXPECT_EQ(text->text(0, text->characterCount()), whole);
    int start = 0;
    int end = 0;
    // Offset 1 lies in "OK", and its line includes its break; offset 5 lies in "OKsetname", which
    // starts at offset 3.
    EXPECT_EQ(text->textAtOffset(1, QAccessible::LineBoundary, &start, &end), "OK\n");
    EXPECT_EQ(text->textAtOffset(5, QAccessible::WordBoundary, &start, &end), "OKsetname");
    EXPECT_EQ(start, 3);
    // The line after offset 1 starts at 3 and ends before the text's end because it is a wrapped
    // visual line, not the whole logical line.
    const QString nextLine = text->textAfterOffset(1, QAccessible::LineBoundary, &start, &end);
    EXPECT_EQ(nextLine, whole.mid(3, end - 3));
    EXPECT_EQ(start, 3);
    EXPECT_LT(end, whole.size()) << "a line as the box wraps it";
    // Asking before offset 3 reads back the previous line, "OK\n"; the paragraph at offset 5 runs
    // from 3 to the end.
    EXPECT_EQ(text->textBeforeOffset(start, QAccessible::LineBoundary, &start, &end), "OK\n");
    EXPECT_EQ(text->textAtOffset(5, QAccessible::ParagraphBoundary, &start, &end), whole.mid(3));

    // Where a character is drawn, and which one is drawn there.
    const int shown = text->characterCount() - 3;
    const QRect character = text->characterRect(shown);
    ASSERT_FALSE(character.isEmpty());
    EXPECT_EQ(text->offsetAtPoint(character.center() - QPoint(character.width() / 4, 0)), shown);

    // A selection set on the box is read back through the interface; moving the cursor to 2 clears
    // it.
    box.setSelection(3, 12);
    text->selection(0, &start, &end);
    EXPECT_EQ(std::pair(start, end), std::pair(3, 12));
    text->setCursorPosition(2);
    EXPECT_EQ(text->cursorPosition(), 2);
    EXPECT_EQ(text->selectionCount(), 0);

    QAccessibleEditableTextInterface* editable = accessible->editableTextInterface();
    ASSERT_NE(editable, nullptr);
    // "OK\nOK…" becomes "OK+\nOK…", then "0K+\nOK…", and deleting 3 to 4 removes the break,
    // joining everything into one line.
    editable->insertText(2, "+");
    editable->replaceText(0, 1, "0");
    editable->deleteText(3, 4);
    EXPECT_EQ(box.toPlainText().left(12), "0K+OKsetname");
    EXPECT_EQ(box.text().lineCount(), 1u) << "the break deleted";
}

} // namespace
