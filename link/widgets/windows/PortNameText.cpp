// SPDX-License-Identifier: GPL-3.0-or-later
// Windows: the port layer's names are UTF-8 made from the system's UTF-16 (the
// registry's list, the device's name), so the text is that UTF-16 again. QFile's
// conversion would go through the ANSI code page and lose what it can't hold.
#include "PortNameText.h"

#include "WideText.h"

QString portNameText(const std::string& name) {
    return QString::fromStdWString(toWide(name));
}

std::string portNameOf(const QString& text) {
    return fromWide(text.toStdWString());
}
