#include "NumbersOnlyFilter.h"

#include <QInputMethodEvent>
#include <QKeyEvent>

namespace {
// A keystroke that would type text: printable characters, no shortcut modifier.
bool typesText(const QKeyEvent& key) {
    if (key.text().isEmpty() || key.modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return false;
    for (QChar c : key.text()) {
        if (!c.isPrint())
            return false;
    }
    return true;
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
