// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAccessibleWidget>

class QComboBox;

// A combo box as assistive technology reads it: its accessible name says what the
// box is for, and the entry it shows is its value and its text.
//
// Qt's own interface for a combo box publishes, on Unix systems, the shown entry as the
// name and drops the accessible name, expecting a label beside the box to name it;
// a screen reader then finds no value apart from the name, so a box named by a
// label is read without its entry. This window has no labels beside its pickers.
// The shown entry is given as text too, which is where a screen reader looks for
// the value of a box without an edit field.
class AccessibleComboBox : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit AccessibleComboBox(QComboBox* box);

    // The interface for every combo box; none for anything else.
    static QAccessibleInterface* factory(const QString& className, QObject* object);

    void* interface_cast(QAccessible::InterfaceType type) override;

    // The drop-down list, then the edit field of an editable box, as Qt orders them.
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    // An editable box takes the focus for its edit field, which is what has it.
    QAccessibleInterface* focusChild() const override;

    QString text(QAccessible::Text type) const override;
    QAccessible::State state() const override;

    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;

    // The shown entry, read-only: no caret, no selection, no places of characters.
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int* startOffset, int* endOffset) const override;

private:
    QComboBox* comboBox() const;
    QString shownEntry() const;
};
