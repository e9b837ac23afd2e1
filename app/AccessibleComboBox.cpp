// SPDX-License-Identifier: GPL-3.0-or-later
#include "AccessibleComboBox.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QKeySequence>
#include <QLineEdit>

// The box passed here is the widget this interface wraps, and it is published with the ComboBox
// role; comboBox() relies on that widget always being a QComboBox.
AccessibleComboBox::AccessibleComboBox(QComboBox* box)
    : QAccessibleWidget(box, QAccessible::ComboBox) {}

// Returning null for any object that is not a QComboBox leaves that object to Qt's other
// accessibility factories.
QAccessibleInterface* AccessibleComboBox::factory(const QString& /*className*/, QObject* object) {
    // Asked as the box is made, before its properties are set: so every combo box.
    auto* box = qobject_cast<QComboBox*>(object);
    return box != nullptr ? new AccessibleComboBox(box) : nullptr;
}

// The static_cast holds because the constructor, the only way this interface is made, takes a
// QComboBox.
QComboBox* AccessibleComboBox::comboBox() const {
    return static_cast<QComboBox*>(widget());
}

// An editable box reads its entry from the edit field, and any other box reads the current item's
// text. Both the Value text and the text interface read through here, so the two always agree.
QString AccessibleComboBox::shownEntry() const {
    const QComboBox* box = comboBox();
    return box->isEditable() ? box->lineEdit()->text() : box->currentText();
}

// Answering TextInterface with this object makes the shown entry readable as text; every other
// interface type is resolved by the base class.
void* AccessibleComboBox::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

// The count must match child() and indexOfChild(): the list view is index 0, and the edit field is
// index 1 only while the box is editable.
int AccessibleComboBox::childCount() const {
    return comboBox()->isEditable() ? 2 : 1;
}

// Any other index, or index 1 on a box that is not editable, gives no child.
QAccessibleInterface* AccessibleComboBox::child(int index) const {
    const QComboBox* box = comboBox();
    if (index == 0)
        return QAccessible::queryAccessibleInterface(box->view());
    if (index == 1 && box->isEditable())
        return QAccessible::queryAccessibleInterface(box->lineEdit());
    return nullptr;
}

// This is the inverse of child(). Any other object, including the edit field of a box that is no
// longer editable, gives -1.
int AccessibleComboBox::indexOfChild(const QAccessibleInterface* child) const {
    const QComboBox* box = comboBox();
    if (child->object() == box->view())
        return 0;
    if (box->isEditable() && child->object() == box->lineEdit())
        return 1;
    return -1;
}

// Only the edit field is hit-tested, so a point anywhere else, even over the open list, gives no
// child.
QAccessibleInterface* AccessibleComboBox::childAt(int x, int y) const {
    const QComboBox* box = comboBox();
    if (box->isEditable() && child(1)->rect().contains(x, y))
        return child(1);
    return nullptr;
}

QAccessibleInterface* AccessibleComboBox::focusChild() const {
    return comboBox()->isEditable() ? child(1) : nullptr;
}

QString AccessibleComboBox::text(QAccessible::Text type) const {
    switch (type) {
    case QAccessible::Name:
        // A box without a name of its own is called by what it shows, as Qt's own
        // interface calls every box here.
        if (!widget()->accessibleName().isEmpty())
            return widget()->accessibleName();
        // For example, a box named "Baud rate" is read as "Baud rate". A nameless box showing
        // "9600" is read as "9600", and a nameless empty box falls back to the base class's name.
        if (QString entry = shownEntry(); !entry.isEmpty())
            return entry;
        return QAccessibleWidget::text(type);
    // The Value is the shown entry even when a name was found above, so a named box is still read
    // with its entry.
    case QAccessible::Value:
        return shownEntry();
    case QAccessible::Accelerator:
        // The Down arrow key is reported in the platform's own spelling of key names.
        return QKeySequence(Qt::Key_Down).toString(QKeySequence::NativeText);
    default:
        return QAccessibleWidget::text(type);
    }
}

// Expanded follows whether the drop-down list is visible at this moment.
QAccessible::State AccessibleComboBox::state() const {
    QAccessible::State state = QAccessibleWidget::state();
    const QComboBox* box = comboBox();
    state.expandable = true;
    state.expanded = box->view()->isVisible();
    state.editable = box->isEditable();
    return state;
}

QStringList AccessibleComboBox::actionNames() const {
    return {showMenuAction(), pressAction()};
}

// Names other than these two are ignored. Either action toggles the list: an open list is closed,
// and a closed one is opened.
void AccessibleComboBox::doAction(const QString& actionName) {
    if (actionName != showMenuAction() && actionName != pressAction())
        return;
    QComboBox* box = comboBox();
    if (box->view()->isVisible())
        box->hidePopup();
    else
        box->showPopup();
}

// With selectionCount() at 0 no index is valid; the outputs are still written so a caller reads an
// empty range at 0.
void AccessibleComboBox::selection(int /*selectionIndex*/, int* startOffset, int* endOffset) const {
    *startOffset = 0;
    *endOffset = 0;
}

int AccessibleComboBox::selectionCount() const {
    return 0;
}

void AccessibleComboBox::addSelection(int /*startOffset*/, int /*endOffset*/) {}

void AccessibleComboBox::removeSelection(int /*selectionIndex*/) {}

void AccessibleComboBox::setSelection(int /*selectionIndex*/, int /*startOffset*/,
                                      int /*endOffset*/) {}

int AccessibleComboBox::cursorPosition() const {
    return 0;
}

void AccessibleComboBox::setCursorPosition(int /*position*/) {}

// For an entry of "9600", (1, 3) gives "60", while (2, 9) and (3, 1) each give an empty string
// because the range falls outside the entry.
QString AccessibleComboBox::text(int startOffset, int endOffset) const {
    const QString entry = shownEntry();
    if (startOffset < 0 || endOffset < startOffset || endOffset > entry.size())
        return QString();
    return entry.mid(startOffset, endOffset - startOffset);
}

int AccessibleComboBox::characterCount() const {
    // The cast turns the string's qsizetype size into the int the interface returns.
    return static_cast<int>(shownEntry().size());
}

QRect AccessibleComboBox::characterRect(int /*offset*/) const {
    return QRect();
}

int AccessibleComboBox::offsetAtPoint(const QPoint& /*point*/) const {
    return -1;
}

void AccessibleComboBox::scrollToSubstring(int /*startIndex*/, int /*endIndex*/) {}

// Every offset reports an empty run with no attributes, starting and ending at that offset.
QString AccessibleComboBox::attributes(int offset, int* startOffset, int* endOffset) const {
    *startOffset = offset;
    *endOffset = offset;
    return QString();
}
