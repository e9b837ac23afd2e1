// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AnswerText.h"
#include "BenchedBox.h"

// The answer box's text alone, without a widget: what its storage costs.
class TextOnlyBox : public BenchedBox {
public:
    QWidget* widget() override { return nullptr; }
    void appendEntries(const std::vector<std::string>& chunks) override {
        for (const std::string& chunk : chunks)
            m_text.appendEntry(chunk);
    }
    void typeAtEnd(const QString& character) override {
        m_text.insert(m_text.size(), character.toStdU16String());
    }
    std::uint64_t charactersHeld() const override {
        return m_text.size() - (m_text.lineCount() - 1);
    }

private:
    AnswerText m_text;
};
