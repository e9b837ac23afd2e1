// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <string>
#include <vector>

class QTextDocument;

// How the answer box fed a QPlainTextEdit before it had a widget of its own, kept
// as the reference its replacement is measured and tested against: the text of
// one insert at the end of `document` for a frame's chunks. Each chunk's bytes are
// characters of the same code, each chunk after a paragraph separator, except the
// first ones into an empty document (an empty chunk there adds nothing).
QString oneInsertForChunks(const QTextDocument& document, const std::vector<std::string>& chunks);
