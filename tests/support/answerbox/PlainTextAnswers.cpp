// SPDX-License-Identifier: GPL-3.0-or-later
#include "PlainTextAnswers.h"

#include "LineText.h"

#include <QTextDocument>

QString oneInsertForChunks(const QTextDocument& document, const std::vector<std::string>& chunks) {
    // This is true only when the document already has text, so the first chunks into an empty
    // document get no separator.
    bool separated = !document.isEmpty();
    QString text;
    for (const std::string& chunk : chunks) {
        if (separated)
            text += QChar::ParagraphSeparator;
        text += QString::fromStdU16String(lineBytesToText(chunk));
        // Once a non-empty chunk has been added, every later chunk is separated. For example, "",
        // "a", "b" into an empty document give "a", a separator, then "b".
        separated = separated || !chunk.empty();
    }
    return text;
}
