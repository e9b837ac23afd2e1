// SPDX-License-Identifier: GPL-3.0-or-later
#include "Unit1.h"

#include "AnswerEdit.h"

#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace {

// Checks the main window's widget tree against a table of expected components, each row giving an
// object name, its parent's object name, its geometry, its shown text and its tab position among
// siblings. shownText reads the visible text whatever the widget kind, componentOf maps the
// focused widget back to a table row, and expectedTabSequence derives the full Tab order from the
// table alone. Further tests drive single widgets with simulated keys and the clipboard to check
// their input rules: which characters Edit2 takes from typing and from pasting, ComboBox1's items,
// and Memo1's wrapping and scroll settings.
struct Component {
    // Object name passed to findChild, and the key componentOf matches against.
    const char* name;
    // Object name of the direct parent; "Form1" marks a top-level component, which
    // expectedTabSequence ranks by its own tab order.
    const char* parent;
    // Compared exactly with QWidget::geometry, so it is relative to the parent widget.
    QRect place;
    // Compared with shownText, so for a combo box it is the current text and for Memo1 the plain
    // text.
    QString text;
    // Position among siblings of the same parent; for a group box it also ranks all its children
    // against the form's other components.
    int tabOrder;
};

// Every visible component with its parent, place at 96 dpi, caption or text, and
// its tab order within the parent.
const Component kComponents[] = {
    {"GroupBox1", "Form1", {8, 8, 173, 108}, "Select Comport with BT Module", 0},
    {"ComComboBox1", "GroupBox1", {3, 20, 163, 21}, "", 0},
    {"Button1", "GroupBox1", {4, 74, 162, 25}, "Connect", 1},
    {"ComComboBox2", "GroupBox1", {3, 47, 163, 21}, "9600", 2},
    {"GroupBox2", "Form1", {187, 8, 174, 108}, "Configuration", 1},
    {"Edit1", "GroupBox2", {3, 20, 88, 21}, "BTNAME", 0},
    {"Button2", "GroupBox2", {97, 20, 75, 21}, "Set Name", 1},
    {"Edit2", "GroupBox2", {3, 47, 88, 21}, "BTPIN", 2},
    {"Button3", "GroupBox2", {97, 47, 75, 21}, "Set Pin", 3},
    {"ComboBox1", "GroupBox2", {3, 74, 88, 21}, "9600", 4},
    {"Button6", "GroupBox2", {97, 74, 75, 21}, "Set Baudrate", 5},
    {"GroupBox3", "Form1", {8, 122, 353, 119}, "Bluetooth answer", 2},
    {"Memo1", "GroupBox3", {4, 18, 347, 91}, "", 0},
    {"Button4", "Form1", {285, 247, 75, 25}, "Close", 3},
    {"Button5", "Form1", {8, 251, 75, 25}, "Info", 4},
};

// The casts are tried in order and the first match decides which accessor gives the visible text.
// Any other widget kind yields a marker that no table text equals, so the comparison fails and
// shows the marker.
QString shownText(const QWidget* widget) {
    if (auto* button = qobject_cast<const QPushButton*>(widget))
        return button->text();
    if (auto* group = qobject_cast<const QGroupBox*>(widget))
        return group->title();
    if (auto* edit = qobject_cast<const QLineEdit*>(widget))
        return edit->text();
    if (auto* combo = qobject_cast<const QComboBox*>(widget))
        return combo->currentText();
    if (auto* memo = qobject_cast<const AnswerEdit*>(widget))
        return memo->toPlainText();
    return QStringLiteral("<unknown kind>");
}

// Walks from the widget up through its parents until one has a table name, so focus on a child
// widget without its own row still maps to the row of its named ancestor; gives null when no
// ancestor is in the table.
const Component* componentOf(const QWidget* widget) {
    for (; widget != nullptr; widget = widget->parentWidget()) {
        for (const Component& c : kComponents) {
            if (widget->objectName() == QLatin1String(c.name))
                return &c;
        }
    }
    return nullptr;
}

// The components that take focus, in the order Tab must visit them: by the tab
// order of each parent, the form's own order deciding between the group boxes.
std::vector<std::string> expectedTabSequence() {
    // Tab position of every component by name, so a child can look up the position of its parent
    // group box.
    std::map<std::string, int> ownOrder;
    for (const Component& c : kComponents)
        ownOrder[c.name] = c.tabOrder;
    // Top-level components get (own order, -1), children get (parent's order, own order). Example:
    // Button2 in GroupBox2 (order 1) gives (1, 1), which sorts after ComComboBox2 at (0, 2) and
    // before Memo1 at (2, 0); Button4 at form order 3 gives (3, -1).
    auto key = [&](const Component& c) {
        const bool topLevel = std::string(c.parent) == "Form1";
        return std::pair(topLevel ? c.tabOrder : ownOrder[c.parent], topLevel ? -1 : c.tabOrder);
    };
    std::vector<const Component*> focusable;
    // Group boxes are left out, so Tab is expected to pass over them straight to their children.
    for (const Component& c : kComponents) {
        if (!QString(c.name).startsWith("GroupBox"))
            focusable.push_back(&c);
    }
    // Pairs compare lexicographically; every key in the table is distinct, so the sequence is
    // fully determined: twelve names from ComComboBox1 to Button5.
    std::sort(focusable.begin(), focusable.end(),
              [&](const Component* a, const Component* b) { return key(*a) < key(*b); });
    std::vector<std::string> names;
    names.reserve(focusable.size());
    for (const Component* c : focusable)
        names.emplace_back(c->name);
    return names;
}

} // namespace

// Each row is found anywhere below the form and then its direct parent is checked, so a widget
// nested one level deeper than its row says fails on the parent name.
TEST(Form1Layout, EveryComponentHasItsParentPlaceAndText) {
    TForm1 form;
    for (const Component& c : kComponents) {
        SCOPED_TRACE(c.name);
        auto* widget = form.findChild<QWidget*>(c.name);
        // ASSERT stops this test at the first missing component instead of dereferencing null
        // below.
        ASSERT_NE(widget, nullptr);
        ASSERT_NE(widget->parentWidget(), nullptr);
        EXPECT_EQ(widget->parentWidget()->objectName().toStdString(), c.parent);
        EXPECT_EQ(widget->geometry(), c.place);
        EXPECT_EQ(shownText(widget), c.text);
    }
}

// Records where focus is before each Tab press, one press per expected entry, so after the twelfth
// press focus must have come back to the start.
TEST(Form1Layout, TabVisitsEachParentsComponentsInTheirOrder) {
    TForm1 form;
    form.show();
    // Focus and key events only reach widgets of an active window, so the test waits for
    // activation first.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    // Focus starts at the first entry of the expected sequence, as if reached by Tab.
    form.findChild<QWidget*>("ComComboBox1")->setFocus(Qt::TabFocusReason);

    const std::vector<std::string> expected = expectedTabSequence();
    std::vector<std::string> visited;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const Component* c = componentOf(QApplication::focusWidget());
        visited.emplace_back(c ? c->name : "<none>");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    EXPECT_EQ(visited, expected);
    // After the last one Tab comes round to the first again.
    const Component* wrapped = componentOf(QApplication::focusWidget());
    EXPECT_STREQ(wrapped ? wrapped->name : "<none>", expected.front().c_str());
}

TEST(Form1Layout, ComboBox1OffersTheModuleRatesWithTheFourthSelected) {
    TForm1 form;
    auto* combo = form.findChild<QComboBox*>("ComboBox1");
    ASSERT_NE(combo, nullptr);
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    EXPECT_EQ(items,
              QStringList({"1200", "2400", "4800", "9600", "19200", "38400", "57600", "115200"}));
    // Index 3 is "9600" in the list above.
    EXPECT_EQ(combo->currentIndex(), 3);
    EXPECT_TRUE(combo->isEditable());
}

// An editable QComboBox inserts typed text as a new item on Return by default, so a count still at
// the eight rates and no "4711" entry show that insertion is off.
TEST(Form1Layout, TypingIntoComboBox1AddsNoEntry) {
    TForm1 form;
    auto* combo = form.findChild<QComboBox*>("ComboBox1");
    combo->setEditText(QString());
    QTest::keyClicks(combo->lineEdit(), "4711");
    QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(combo->count(), 8);
    EXPECT_EQ(combo->findText("4711"), -1);
}

// Both scroll bars stay off and Tab moves focus instead of inserting a tab character.
TEST(Form1Layout, Memo1IsAnEditableWrappingBoxWithoutScrollBarsOrLimit) {
    TForm1 form;
    auto* memo = form.findChild<AnswerEdit*>("Memo1");
    ASSERT_NE(memo, nullptr);
    EXPECT_EQ(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(memo->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_TRUE(memo->tabChangesFocus());
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    memo->setFocus();
    QTest::keyClicks(memo, "typed");
    EXPECT_EQ(memo->toPlainText(), "typed");
    // A line longer than the box wraps at its width, and no length is too long.
    const std::string longLine(100000, 'x');
    memo->appendEntries({longLine});
    // Five typed characters, one character between them and the appended line, and the full 100000
    // characters: nothing was cut.
    EXPECT_EQ(memo->text().size(), 5 + 1 + longLine.size());
    EXPECT_GT(memo->placeOf(memo->text().size()).visualLine, 100);
}

// Typing filters each key: of "1a2 B-+3$x" only 1, 2 and 3 remain, and Backspace still deletes.
// Pasting bypasses the filter, so " +0x1F" goes in unchanged after "12".
TEST(Form1Layout, Edit2TakesTypedDigitsOnlyButPastedTextAsItIs) {
    TForm1 form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    auto* edit = form.findChild<QLineEdit*>("Edit2");
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    edit->clear();

    QTest::keyClicks(edit, "1a2 B-+3$x");
    EXPECT_EQ(edit->text(), "123");
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(edit->text(), "12");

    QApplication::clipboard()->setText(" +0x1F");
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit->text(), "12 +0x1F");
}

// For every modifier set each non-digit key must leave "12", then a 5 with the same modifiers must
// give "125"; the text is reset to "12" for the next set.
TEST(Form1Layout, Edit2TakesNoTypedLetterWhateverModifierIsHeld) {
    TForm1 form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    auto* edit = form.findChild<QLineEdit*>("Edit2");
    edit->setFocus();
    edit->setText("12");
    // Alt, AltGr as Windows reports it (Ctrl+Alt) and as X11 does (its own level),
    // Meta, each also with Shift: QLineEdit types the text of all of them.
    const Qt::KeyboardModifiers modifiers[] = {
        Qt::AltModifier,
        Qt::ControlModifier | Qt::AltModifier,
        Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier,
        Qt::GroupSwitchModifier,
        Qt::MetaModifier,
        Qt::AltModifier | Qt::ShiftModifier,
        Qt::NoModifier,
        Qt::ShiftModifier,
        Qt::KeypadModifier,
    };
    // What such keys type on common layouts: a letter, "@" (AltGr+Q on a German
    // one), "€", "{" (AltGr+7), a space, a sign.
    const std::pair<Qt::Key, QString> keys[] = {
        {Qt::Key_A, "a"},    {Qt::Key_Q, "@"},     {Qt::Key_E, QString::fromUtf8("€")},
        {Qt::Key_7, "{"},    {Qt::Key_Space, " "}, {Qt::Key_Minus, "-"},
        {Qt::Key_Plus, "+"},
    };
    for (const Qt::KeyboardModifiers held : modifiers) {
        for (const auto& [key, text] : keys) {
            SCOPED_TRACE(text.toStdString() + " with modifiers " + std::to_string(held.toInt()));
            // The event carries the given text explicitly, so the result does not depend on the
            // test machine's keyboard layout.
            QTest::sendKeyEvent(QTest::Click, edit, key, text, held);
            EXPECT_EQ(edit->text(), "12");
        }
        // A digit is typed whatever is held with it.
        QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_5, "5", held);
        // The modifier bits are printed so a failure names the combination.
        EXPECT_EQ(edit->text(), "125") << held.toInt();
        edit->setText("12");
    }
}

// Select all, copy, paste, undo, redo and cut stay available although Edit2 filters typed keys.
TEST(Form1Layout, Edit2KeepsItsShortcuts) {
    TForm1 form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    auto* edit = form.findChild<QLineEdit*>("Edit2");
    edit->setFocus();
    edit->clear();
    QTest::keyClicks(edit, "123");

    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(edit->selectedText(), "123");
    // The clipboard is emptied so the next check proves that Ctrl+C wrote to it.
    QApplication::clipboard()->clear();
    QTest::keyClick(edit, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "123");
    // End drops the selection, so the paste appends instead of replacing "123".
    QTest::keyClick(edit, Qt::Key_End);
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit->text(), "123123");
    QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(edit->text(), "123");
    QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(edit->text(), "123123");
    QTest::keyClick(edit, Qt::Key_X, Qt::ControlModifier); // nothing selected: nothing cut
    EXPECT_EQ(edit->text(), "123123");
}

// QLineEdit's default maxLength of 32767 would truncate these 100000 characters, so keeping them
// whole shows the limit is set higher for both edits.
TEST(Form1Layout, Edit1AndEdit2HaveNoLengthLimit) {
    TForm1 form;
    for (const char* name : {"Edit1", "Edit2"}) {
        SCOPED_TRACE(name);
        auto* edit = form.findChild<QLineEdit*>(name);
        const QString longText(100000, QLatin1Char('7'));
        edit->setText(longText);
        EXPECT_EQ(edit->text(), longText);
    }
}

// Unlike Edit2, Edit1 keeps letters, spaces and signs as typed.
TEST(Form1Layout, Edit1TakesAnyTypedText) {
    TForm1 form;
    auto* edit = form.findChild<QLineEdit*>("Edit1");
    edit->clear();
    QTest::keyClicks(edit, "Ab 1-");
    EXPECT_EQ(edit->text(), "Ab 1-");
}
