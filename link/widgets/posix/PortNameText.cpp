// SPDX-License-Identifier: GPL-3.0-or-later
// POSIX: a port's name is a path, bytes in the file system's encoding.
#include "PortNameText.h"

#include <QFile>

QString portNameText(const std::string& name) {
    return QFile::decodeName(name.c_str());
}

std::string portNameOf(const QString& text) {
    return QFile::encodeName(text).toStdString();
}
