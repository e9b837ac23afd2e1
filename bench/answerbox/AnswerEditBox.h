// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AnswerEdit.h"
#include "BenchedBox.h"

// The program's answer box, set up as Memo1 is in the window's form.
class AnswerEditBox : public BenchedBox {
public:
    AnswerEditBox() {
        // Both scroll bars are off and Tab moves focus, as the header comment says Memo1 is set
        // up.
        m_box.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_box.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_box.setTabChangesFocus(true);
    }
    QWidget* widget() override { return &m_box; }
    void appendEntries(const std::vector<std::string>& chunks) override {
        m_box.appendEntries(chunks);
    }
    void typeAtEnd(const QString& character) override {
        // Puts the caret at the end offset first, so the insert lands after the last character.
        m_box.setCursorPosition(m_box.text().size());
        m_box.insertText(character);
    }
    std::uint64_t charactersHeld() const override {
        const AnswerText& text = m_box.text();
        // Takes off one line break per line after the first. Three entries of 110 bytes on three
        // lines, size 332, give 330.
        return text.size() - (text.lineCount() - 1);
    }

private:
    AnswerEdit m_box;
};
