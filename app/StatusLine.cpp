// SPDX-License-Identifier: GPL-3.0-or-later
#include "StatusLine.h"

#include <QAccessible>
#include <QLabel>

StatusLine::StatusLine(QLabel& label) : m_label(label) {}

void StatusLine::say(const QString& text) {
    if (text == m_label.text())
        return;
    m_label.setText(text);
    // A screen reader hears of the change only through an event; the label's own
    // setText sends none once the label has an accessible name of its own, and
    // sending it here keeps that true whatever the form gives the label.
    QAccessibleEvent changed(&m_label, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&changed);
}

QString StatusLine::text() const {
    return m_label.text();
}
