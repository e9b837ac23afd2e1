// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAccessibleWidget>

#include <cstdint>

class AnswerEdit;

// Offsets as assistive technology takes them (an int); a text past 2 GiB
// characters is reported up to there.
int accessibleOffset(std::uint64_t offset);

// Makes every AnswerEdit read by assistive technology through AccessibleAnswerEdit.
void installAnswerEditAccessibility();

// The answer box as a screen reader reads it: an editable, multi-line text with its
// name and description, its text, caret and selection, and the characters, words
// and lines around an offset. Each lookup reads the one line it concerns, never
// the whole text.
class AccessibleAnswerEdit : public QAccessibleWidget,
                             public QAccessibleTextInterface,
                             public QAccessibleEditableTextInterface {
public:
    explicit AccessibleAnswerEdit(AnswerEdit* edit);

    QAccessible::State state() const override;
    QString text(QAccessible::Text t) const override;
    void* interface_cast(QAccessible::InterfaceType type) override;
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    // QAccessibleTextInterface
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                             int* startOffset, int* endOffset) const override;
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                            int* startOffset, int* endOffset) const override;
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                         int* endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int* startOffset, int* endOffset) const override;

    // QAccessibleEditableTextInterface
    void deleteText(int startOffset, int endOffset) override;
    void insertText(int offset, const QString& text) override;
    void replaceText(int startOffset, int endOffset, const QString& text) override;

private:
    AnswerEdit& edit() const;
    // The unit of `boundaryType` holding `offset`, as [from, to), within its line.
    std::pair<std::uint64_t, std::uint64_t>
    unitAt(std::uint64_t offset, QAccessible::TextBoundaryType boundaryType) const;
    QString unitText(std::pair<std::uint64_t, std::uint64_t> unit, int* startOffset,
                     int* endOffset) const;
};
