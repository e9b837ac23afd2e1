// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>
#include <QString>

// The window's font family: Tahoma where it is installed; else a sans of about its
// width, so that the captions still fit their fixed places; else the platform's own
// sans font.
QString windowFontFamily();

// The application's font, which every box takes (the window sets its own): the
// system's message font where the system has one, else the platform's default font
// in the window's family. Without it a box would get whatever Qt resolves for the
// default, a serif face on a system that lacks the default's family (Wine).
QFont boxFont();
