// SPDX-License-Identifier: GPL-3.0-or-later
#include "TStyleManager.h"

#include "ProgramBoxes.h"

#include <QApplication>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QStyleFactory>

#include <optional>

namespace {
// One linked style: the name taken from its header and the full sheet text.
struct LinkedStyle {
    QString name;
    QString styleSheet;
};

// The resource prefix under which every linked style sheet is looked for.
const QString kStyleFolder = QStringLiteral(":/VCLSTYLE");

std::optional<QString> styleNameOf(const QString& styleSheet) {
    static const QRegularExpression header(QStringLiteral(R"(^/\*\s*style-name:\s*(.+?)\s*\*/)"));
    const QRegularExpressionMatch match = header.match(styleSheet);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1);
}

// The folder is read afresh on each call; a file that fails to open or lacks the header is skipped
// and never becomes a style.
std::vector<LinkedStyle> linkedStyles() {
    std::vector<LinkedStyle> styles;
    QDirIterator it(kStyleFolder, QDir::Files);
    while (it.hasNext()) {
        QFile file(it.next());
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            continue;
        QString styleSheet = QString::fromUtf8(file.readAll());
        if (std::optional<QString> name = styleNameOf(styleSheet))
            styles.push_back({*name, std::move(styleSheet)});
    }
    return styles;
}
} // namespace

bool TStyleManager::TrySetStyle(const QString& name, bool showErrorDialog) {
    for (const LinkedStyle& style : linkedStyles()) {
        // "cobalt xemedia" finds "Cobalt XEMedia"; with duplicate names, the first one in
        // iteration order wins.
        if (style.name.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        // Style sheets draw the same on every platform only over Fusion.
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        qApp->setStyleSheet(style.styleSheet);
        return true;
    }
    // No style matched: the look stays unchanged and false is returned.
    if (showErrorDialog)
        showStyleNotFound(name);
    return false;
}

// Names come in the folder's iteration order, duplicates included.
QStringList TStyleManager::styleNames() {
    QStringList names;
    for (const LinkedStyle& style : linkedStyles())
        names << style.name;
    return names;
}
