// SPDX-License-Identifier: GPL-3.0-or-later
#include "AnswerEditBox.h"
#include "BenchedBox.h"
#include "PlainTextEditBox.h"
#include "TextOnlyBox.h"

#include <stdexcept>

std::vector<QString> benchedBoxNames() {
    // The order matters: printCpu takes the first name's median as the 1.00x reference.
    return {QStringLiteral("QPlainTextEdit"), QStringLiteral("AnswerEdit"),
            QStringLiteral("AnswerText")};
}

std::unique_ptr<BenchedBox> makeBenchedBox(const QString& name) {
    if (name == QLatin1String("QPlainTextEdit"))
        return std::make_unique<PlainTextEditBox>();
    if (name == QLatin1String("AnswerEdit"))
        return std::make_unique<AnswerEditBox>();
    if (name == QLatin1String("AnswerText"))
        return std::make_unique<TextOnlyBox>();
    // An unknown name throws; in a --feed child this ends in exit code 1, which the parent reports
    // as a failed run.
    throw std::invalid_argument("no box called " + name.toStdString());
}
