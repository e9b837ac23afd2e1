// SPDX-License-Identifier: GPL-3.0-or-later
#include "NumbersOnlyFilter.h"

#include <QInputMethodEvent>
#include <QKeyEvent>

namespace {
// Whether QLineEdit would insert the keystroke's text. It takes Ctrl and Ctrl+Shift for
// shortcuts (Ctrl+A, Ctrl+C, Ctrl+V, Ctrl+Z, ...) and types everything else: Alt,
// Ctrl+Alt (AltGr on Windows), AltGr's own level (X11), Meta included; formatting
// characters whatever the modifiers.
bool typesText(const QKeyEvent& key) {
    const QString text = key.text();
    if (text.isEmpty())
        return false;
    const QChar first = text.front();
    if (first.category() == QChar::Other_Format)
        return true;
    const Qt::KeyboardModifiers modifiers = key.modifiers();
    if (modifiers == Qt::ControlModifier || modifiers == (Qt::ControlModifier | Qt::ShiftModifier))
        return false;
    return first.isPrint() || first.category() == QChar::Other_PrivateUse ||
           (first.isHighSurrogate() && text.size() > 1 && text.at(1).isLowSurrogate());
}

bool onlyDigits(const QString& text) {
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}
} // namespace

bool NumbersOnlyFilter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto& key = static_cast<const QKeyEvent&>(*event);
        if (typesText(key) && !onlyDigits(key.text()))
            return true;
    } else if (event->type() == QEvent::InputMethod) {
        // Text composed by an input method is typed text too.
        const auto& input = static_cast<const QInputMethodEvent&>(*event);
        if (!onlyDigits(input.commitString()))
            return true;
    }
    return QObject::eventFilter(watched, event);
}
