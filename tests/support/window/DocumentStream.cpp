// SPDX-License-Identifier: GPL-3.0-or-later
#include "DocumentStream.h"

#include "AnswerText.h"
#include "StreamPattern.h"

// Each line from firstLine is checked on its own against the pattern, so their order does not
// matter; with firstLine at or past the last line the count is 0.
int linesNotARun(const AnswerText& text, std::uint64_t firstLine, std::string_view pattern) {
    const StreamPattern stream(pattern);
    int broken = 0;
    for (std::uint64_t line = firstLine; line < text.lineCount(); ++line) {
        if (!stream.isRun(text.lineText(line)))
            ++broken;
    }
    return broken;
}

// One stream is checked against every line in turn, so each line must carry on where the one
// before it stopped; the first line that does not makes it false, and no lines at all make it
// true.
bool holdsStreamFrom(const AnswerText& text, std::uint64_t firstLine, std::string_view pattern) {
    StreamPattern stream(pattern);
    for (std::uint64_t line = firstLine; line < text.lineCount(); ++line) {
        if (!stream.continuesWith(text.lineText(line)))
            return false;
    }
    return true;
}
