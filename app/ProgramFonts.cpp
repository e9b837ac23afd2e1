// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProgramFonts.h"

#include "SystemBoxes.h"

#include <QFontDatabase>
#include <QGuiApplication>

// Tahoma is tried before DejaVu Sans Condensed, and the first installed family wins.
QString windowFontFamily() {
    // Only installed families count: fontconfig would quietly substitute any name.
    for (const QString& family :
         {QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans Condensed")}) {
        if (QFontDatabase::hasFamily(family))
            return family;
    }
    return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
}

QFont boxFont() {
    // A system message font takes precedence over the window's family.
    if (std::optional<QFont> message = systemMessageFont())
        return *message;
    // The default font keeps its size and other attributes; only the family is replaced.
    QFont font = QGuiApplication::font();
    font.setFamily(windowFontFamily());
    return font;
}
