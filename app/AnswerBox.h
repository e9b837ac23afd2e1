#pragma once

class QPlainTextEdit;
class QString;

// How the answer box takes what the module sent: each received chunk becomes one
// new entry, exactly as read, never joined with the entry before. The box keeps
// every character but CR and LF, which it holds as line breaks: CR LF, a lone CR
// and a lone LF each end a line inside the chunk's entry.
void appendChunk(QPlainTextEdit& box, const QString& chunk);
