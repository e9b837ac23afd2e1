// SPDX-License-Identifier: GPL-3.0-or-later
#include "StatusLine.h"

#include <QAccessible>
#include <QLabel>

StatusLine::StatusLine(QLabel& label) : m_label(label) {}

void StatusLine::say(const QString& text) {
    if (text == m_label.text())
        return;
    m_label.setText(text);
    // A screen reader hears of the change only through an event. The label's name is
    // its text only while the form gives it no accessible name of its own; the event
    // is sent here so that the change is heard whatever the label's own setText sends.
    QAccessibleEvent changed(&m_label, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&changed);
}

QString StatusLine::text() const {
    return m_label.text();
}
