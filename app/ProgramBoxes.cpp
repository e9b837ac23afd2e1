// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProgramBoxes.h"

#include "DialogSeam.h"
#include "TApplication.h"

QString withFullStop(const QString& message) {
    // Code points are compared: "x (Error: 2)" ends in ')' (0x29, below '.'), so it stays; "Why?"
    // ends in '?' (0x3F), so it becomes "Why?."; an empty message stays empty.
    if (!message.isEmpty() && message.back() > QLatin1Char('.'))
        return message + QLatin1Char('.');
    return message;
}

void showErrorBox(const QString& message) {
    // "Port busy" is shown as "Port busy.".
    DialogSeam::show({DialogKind::ErrorBox, TApplication::title(), QMessageBox::Critical,
                      QMessageBox::Ok, withFullStop(message)});
}

void showPlainMessage(const QString& text) {
    DialogSeam::show({DialogKind::PlainMessage, TApplication::title(), QMessageBox::NoIcon,
                      QMessageBox::Ok, text});
}

void showInfoNotice(const QString& text) {
    // Unlike the other boxes, the Info notice has an empty title, not the program file's name.
    DialogSeam::show(
        {DialogKind::InfoNotice, QString(), QMessageBox::Information, QMessageBox::Ok, text});
}

// Close is the only button here, where the other boxes have OK.
void showStyleNotFound(const QString& styleName) {
    DialogSeam::show({DialogKind::StyleError, TApplication::title(), QMessageBox::Critical,
                      QMessageBox::Close,
                      QStringLiteral("Stil '%1' nicht gefunden").arg(styleName)});
}
