// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// The visual styles linked into the program: Qt style sheets stored as resources
// under :/VCLSTYLE/, each naming itself in its first line as
// "/* style-name: <name> */".
class TStyleManager {
public:
    // Looks the style up by name, ignoring case, and applies it to the whole
    // application. A style that is not linked leaves the look as it is and, when
    // asked to, says so in the style error dialog.
    static bool TrySetStyle(const QString& name, bool showErrorDialog);

    // The names of the linked styles.
    static QStringList styleNames();
};
