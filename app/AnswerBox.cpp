#include "AnswerBox.h"

#include <QPlainTextEdit>

void appendChunk(QPlainTextEdit& box, const QString& chunk) {
    box.appendPlainText(chunk);
}
