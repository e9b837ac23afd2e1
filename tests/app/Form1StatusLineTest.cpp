// SPDX-License-Identifier: GPL-3.0-or-later
#include "FormDriver.h"
#include "StatusLine.h"
#include "StatusTexts.h"
#include "Unit1.h"

#include <QAccessible>
#include <QLabel>

#include <gtest/gtest.h>

namespace {

// Checks the status label Label1: where it sits in the form, that every status text fits it, and
// what a screen reader reads from it. The first test checks its place against the form's other
// direct children and its empty, unfocusable start; the second sets each text from StatusTexts in
// turn; the third speaks through StatusLine and reads the label's accessibility interface.
QLabel* statusLabel(TForm1& form) {
    return component<QLabel>(form, "Label1");
}

} // namespace

TEST(Form1StatusLine, SitsInTheFreeStripBesideInfoWithoutTouchingAnyControl) {
    TForm1 form;
    QLabel* label = statusLabel(form);
    EXPECT_EQ(label->parentWidget(), &form);
    EXPECT_TRUE(form.rect().contains(label->geometry()));
    // Only direct children are compared; components inside a group box lie within that box's
    // rectangle.
    for (QWidget* other : form.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        // Top-level children such as dialogs are not placed inside the form, so they are skipped.
        if (other == label || other->isWindow())
            continue;
        SCOPED_TRACE(other->objectName().toStdString());
        EXPECT_FALSE(label->geometry().intersects(other->geometry()));
    }
    EXPECT_EQ(label->text(), "");
    EXPECT_EQ(label->focusPolicy(), Qt::NoFocus);
}

TEST(Form1StatusLine, EveryTextFitsItsRowsAtTheWindowFont) {
    TForm1 form;
    QLabel* label = statusLabel(form);
    ASSERT_TRUE(label->wordWrap());
    for (const QString& text : StatusTexts::all()) {
        SCOPED_TRACE(text.toStdString());
        label->setText(text);
        // heightForWidth gives the height the wrapped text needs at the label's current width,
        // which must not exceed the height it has.
        EXPECT_LE(label->heightForWidth(label->width()), label->height());
    }
}

// What it is heard as when it changes is the end-to-end tests' (an AT-SPI event needs
// the accessibility bus).
TEST(Form1StatusLine, AScreenReaderReadsTheLineAsItsName) {
    TForm1 form;
    QLabel* label = statusLabel(form);
    StatusLine line(*label);
    line.say(StatusTexts::commandSetFound(CommandSet::CrLf));
    QAccessibleInterface* readable = QAccessible::queryAccessibleInterface(label);
    ASSERT_NE(readable, nullptr);
    EXPECT_EQ(readable->role(), QAccessible::StaticText);
    EXPECT_EQ(readable->text(QAccessible::Name), StatusTexts::commandSetFound(CommandSet::CrLf));
    // The label also carries a non-empty accessible description.
    EXPECT_FALSE(readable->text(QAccessible::Description).isEmpty());
    // Saying an empty text clears the name as well.
    line.say(QString());
    EXPECT_EQ(readable->text(QAccessible::Name), "");
}
