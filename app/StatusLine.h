// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QLabel;

// The one line beside Info that says what the window found out about the module:
// which command set it speaks, or why it may be silent. Empty for the window's own
// set, so a module of that set sees the window as it always was. The answer box
// keeps to what the module sent.
class StatusLine {
public:
    explicit StatusLine(QLabel& label);

    // Shows `text` (empty clears the line) and tells assistive technology that the
    // line's name changed: the label's text is its accessible name.
    void say(const QString& text);
    QString text() const;

private:
    QLabel& m_label;
};
