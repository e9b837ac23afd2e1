// SPDX-License-Identifier: GPL-3.0-or-later
#include "DocumentStream.h"

#include "StreamPattern.h"

#include <QTextBlock>
#include <QTextDocument>

namespace {
std::u16string_view textOf(const QString& text) {
    return {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())};
}
} // namespace

int linesNotARun(const QTextDocument& document, int firstLine, std::string_view pattern) {
    const StreamPattern stream(pattern);
    int broken = 0;
    for (QTextBlock line = document.findBlockByNumber(firstLine); line.isValid();
         line = line.next()) {
        if (!stream.isRun(textOf(line.text())))
            ++broken;
    }
    return broken;
}

bool holdsStreamFrom(const QTextDocument& document, int firstLine, std::string_view pattern) {
    StreamPattern stream(pattern);
    for (QTextBlock line = document.findBlockByNumber(firstLine); line.isValid();
         line = line.next()) {
        if (!stream.continuesWith(textOf(line.text())))
            return false;
    }
    return true;
}
