// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The kinds of box the program shows, each built from its text alone.

// An error message as the error box shows it: a full stop is appended unless the
// last character's code is at most that of '.' itself ("x (Error: 2)" stays).
QString withFullStop(const QString& message);

// The application's default error box: titled with the application's title,
// error icon, one OK.
void showErrorBox(const QString& message);

// Refused input: no icon, one OK, titled with the application's title.
void showPlainMessage(const QString& text);

// The Info notice: empty title, information icon, one OK.
void showInfoNotice(const QString& text);

// The style manager's error for a style that is not linked into the program.
void showStyleNotFound(const QString& styleName);
