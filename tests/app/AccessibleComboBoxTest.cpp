// SPDX-License-Identifier: GPL-3.0-or-later
// The window's combo boxes as assistive technology reads them: by what each is for,
// with the entry it shows as its value and text, following every change of entry.
#include "FormDriver.h"
#include "Unit1.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

struct Read {
    QString name;
    QString value;
    QString text; // through the text interface, as a screen reader takes a value
};

Read readOut(QComboBox* box) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(box);
    QAccessibleTextInterface* text = accessible->textInterface();
    return {accessible->text(QAccessible::Name), accessible->text(QAccessible::Value),
            text != nullptr ? text->text(0, text->characterCount()) : QStringLiteral("<none>")};
}

class AccessibleComboBoxTest : public ::testing::Test {
protected:
    TForm1 form;
    // Boxes are looked up by component name, which differs from the accessible name they must
    // show.
    QComboBox* portRate = component<QComboBox>(form, "ComComboBox2");
    QComboBox* moduleRate = component<QComboBox>(form, "ComboBox1");
};

TEST_F(AccessibleComboBoxTest, NameSaysWhatTheBoxIsForAndTheShownEntryIsItsValue) {
    form.show();
    // Each component name is paired with the accessible name it must have.
    const std::pair<const char*, const char*> named[] = {{"ComComboBox1", "Serial port"},
                                                         {"ComComboBox2", "Port baud rate"},
                                                         {"ComboBox1", "Module baud rate"}};
    for (const auto& [component_, name] : named) {
        auto* box = component<QComboBox>(form, component_);
        const Read read = readOut(box);
        EXPECT_EQ(read.name, QString::fromLatin1(name)) << component_;
        EXPECT_EQ(read.value, box->currentText()) << component_;
        EXPECT_EQ(read.text, box->currentText()) << component_;
    }
    // A choice and typing both change what is read, never the name.
    choose(portRate, QStringLiteral("115200"));
    EXPECT_EQ(readOut(portRate).value, QStringLiteral("115200"));
    EXPECT_EQ(readOut(portRate).text, QStringLiteral("115200"));
    // Typed text is read as it stands, without any entry being chosen.
    moduleRate->lineEdit()->setText(QStringLiteral("96000"));
    const Read typed = readOut(moduleRate);
    EXPECT_EQ(typed.name, QStringLiteral("Module baud rate"));
    EXPECT_EQ(typed.value, QStringLiteral("96000"));
    EXPECT_EQ(typed.text, QStringLiteral("96000"));
    QAccessibleTextInterface* text =
        QAccessible::queryAccessibleInterface(moduleRate)->textInterface();
    // text(2, 4) of "96000" takes the characters at 2 and 3, "00"; a range past the end gives an
    // empty string.
    EXPECT_EQ(text->text(2, 4), QStringLiteral("00"));
    EXPECT_EQ(text->text(3, 9), QString()) << "past the end";
}

TEST_F(AccessibleComboBoxTest, ChildrenFocusAndListAreTheBoxsOwn) {
    form.show();
    QAccessibleInterface* picker = QAccessible::queryAccessibleInterface(portRate);
    // A box that can't be edited has one child, its list view, and that child's parent leads back
    // to the box.
    ASSERT_EQ(picker->childCount(), 1);
    EXPECT_EQ(picker->child(0)->object(), portRate->view());
    EXPECT_EQ(picker->indexOfChild(picker->child(0)), 0);
    EXPECT_EQ(picker->child(0)->parent(), picker) << "the list leads back to its box";
    EXPECT_EQ(picker->focusChild(), nullptr);

    QAccessibleInterface* editable = QAccessible::queryAccessibleInterface(moduleRate);
    // An editable box has its line edit as a second child, and that child holds the focus.
    ASSERT_EQ(editable->childCount(), 2);
    EXPECT_EQ(editable->child(1)->object(), moduleRate->lineEdit());
    EXPECT_EQ(editable->focusChild(), editable->child(1));
    EXPECT_TRUE(editable->state().editable);
    EXPECT_FALSE(picker->state().editable);

    // The box's action opens its list and closes it again.
    EXPECT_FALSE(picker->state().expanded);
    // The same action toggles the list; qWaitFor spins the event loop until its visibility changes
    // or the wait runs out.
    picker->actionInterface()->doAction(QAccessibleActionInterface::showMenuAction());
    ASSERT_TRUE(QTest::qWaitFor([&] { return portRate->view()->isVisible(); }));
    EXPECT_TRUE(picker->state().expanded);
    picker->actionInterface()->doAction(QAccessibleActionInterface::showMenuAction());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !portRate->view()->isVisible(); }));
}

TEST(AccessibleComboBox, BoxWithoutANameOfItsOwnIsCalledByWhatItShows) {
    // `form` is never used directly; it only has to exist so that `plain`, outside the window, is
    // read through the same interface.
    TForm1 form; // the window puts in the interface for every combo box
    QComboBox plain;
    plain.addItems({QStringLiteral("first"), QStringLiteral("second")});
    // With no name of its own, the box is named by its shown entry, and the name follows
    // setCurrentIndex.
    EXPECT_EQ(readOut(&plain).name, QStringLiteral("first"));
    plain.setCurrentIndex(1);
    EXPECT_EQ(readOut(&plain).name, QStringLiteral("second"));
}

} // namespace
