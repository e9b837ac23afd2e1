// SPDX-License-Identifier: GPL-3.0-or-later
#include "AccessibleAnswerEdit.h"

#include "AnswerEdit.h"

#include <QTextBoundaryFinder>

#include <algorithm>
#include <climits>

namespace {

// Factory registered with QAccessible: it answers only for an object whose key is "AnswerEdit" and
// that casts to AnswerEdit, and returns nullptr for anything else so that object gets some other
// interface.
QAccessibleInterface* answerEditInterface(const QString& key, QObject* object) {
    if (key != QLatin1String("AnswerEdit"))
        return nullptr;
    auto* edit = qobject_cast<AnswerEdit*>(object);
    return edit ? new AccessibleAnswerEdit(edit) : nullptr;
}

// Turns an offset from assistive technology into the box's unsigned offsets; a negative offset
// counts as 0, so -1 becomes 0.
std::uint64_t fromAccessible(int offset) {
    return static_cast<std::uint64_t>(std::max(0, offset));
}

// The unit of a boundary finder around `at` in `text`: [from, to).
std::pair<int, int> finderUnit(QTextBoundaryFinder::BoundaryType type, const QString& text,
                               int at) {
    // The unit starts at `at` when that is a boundary, or else at the boundary before it. For
    // example, in "ab cd" the word boundaries are 0, 2, 3 and 5, so at 4 the unit is [3, 5) and at
    // 3 it is also [3, 5).
    QTextBoundaryFinder finder(type, text);
    finder.setPosition(at);
    int from = finder.isAtBoundary() ? at : static_cast<int>(finder.toPreviousBoundary());
    // toPreviousBoundary moved the finder, so it is set back before looking forward.
    finder.setPosition(at);
    int to = static_cast<int>(finder.toNextBoundary());
    if (from < 0)
        from = 0;
    // toNextBoundary gives -1 when no boundary follows; then, or when the range is empty, the unit
    // is the one character at `from`, capped at the text's end.
    if (to < 0 || to <= from)
        to = std::min(static_cast<int>(text.size()), from + 1);
    return {from, to};
}

} // namespace

int accessibleOffset(std::uint64_t offset) {
    // Caps instead of casting straight, so a size past INT_MAX never wraps to a negative offset.
    return static_cast<int>(std::min<std::uint64_t>(offset, INT_MAX));
}

void installAnswerEditAccessibility() {
    // The static's initializer runs once per process, so constructing many boxes registers the
    // factory only once.
    static const bool installed = [] {
        QAccessible::installFactory(answerEditInterface);
        return true;
    }();
    (void)installed;
}

AccessibleAnswerEdit::AccessibleAnswerEdit(AnswerEdit* edit)
    : QAccessibleWidget(edit, QAccessible::EditableText) {}

AnswerEdit& AccessibleAnswerEdit::edit() const {
    // The widget is the AnswerEdit given to the constructor, which is what the cast relies on.
    return *static_cast<AnswerEdit*>(widget());
}

QAccessible::State AccessibleAnswerEdit::state() const {
    QAccessible::State state = QAccessibleWidget::state();
    state.editable = true;
    state.multiLine = true;
    state.selectableText = true;
    state.focusable = true;
    return state;
}

QString AccessibleAnswerEdit::text(QAccessible::Text t) const {
    if (t != QAccessible::Value)
        return QAccessibleWidget::text(t);
    // The value is the caret's line: the whole text may be hundreds of megabytes.
    const AnswerText& text = edit().text();
    return QString::fromStdU16String(text.lineText(text.lineAt(edit().cursorPosition())));
}

void* AccessibleAnswerEdit::interface_cast(QAccessible::InterfaceType type) {
    // Each interface is returned as a cast to its own base, so the pointer lands on the right part
    // of this multiply inherited object.
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(this);
    if (type == QAccessible::EditableTextInterface)
        return static_cast<QAccessibleEditableTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

void AccessibleAnswerEdit::selection(int selectionIndex, int* startOffset, int* endOffset) const {
    *startOffset = *endOffset = 0;
    // The box has one selection at most: only index 0 reports it, and any other index, or no
    // selection, gives [0, 0).
    if (selectionIndex != 0 || !edit().hasSelection())
        return;
    *startOffset = accessibleOffset(edit().selectionStart());
    *endOffset = accessibleOffset(edit().selectionEnd());
}

int AccessibleAnswerEdit::selectionCount() const {
    return edit().hasSelection() ? 1 : 0;
}

void AccessibleAnswerEdit::addSelection(int startOffset, int endOffset) {
    // Adding a selection replaces the only one there is.
    setSelection(0, startOffset, endOffset);
}

void AccessibleAnswerEdit::removeSelection(int selectionIndex) {
    // Puts the caret where it already stands; only index 0 is acted on.
    if (selectionIndex == 0)
        edit().setCursorPosition(edit().cursorPosition());
}

void AccessibleAnswerEdit::setSelection(int selectionIndex, int startOffset, int endOffset) {
    if (selectionIndex == 0)
        edit().setSelection(fromAccessible(startOffset), fromAccessible(endOffset));
}

int AccessibleAnswerEdit::cursorPosition() const {
    return accessibleOffset(edit().cursorPosition());
}

void AccessibleAnswerEdit::setCursorPosition(int position) {
    edit().setCursorPosition(fromAccessible(position));
}

QString AccessibleAnswerEdit::text(int startOffset, int endOffset) const {
    const std::uint64_t from = fromAccessible(startOffset);
    // A negative end means up to the end of the text, so text(5, -1) on a 20-character text gives
    // characters 5 to 19. A reversed or empty range gives an empty string.
    const std::uint64_t to = endOffset < 0 ? edit().text().size() : fromAccessible(endOffset);
    if (to <= from)
        return {};
    return edit().textRange(from, to - from);
}

std::pair<std::uint64_t, std::uint64_t>
AccessibleAnswerEdit::unitAt(std::uint64_t offset,
                             QAccessible::TextBoundaryType boundaryType) const {
    const AnswerText& text = edit().text();
    // Every unit comes from the offset's own line, so char, word and sentence units never cross a
    // line break.
    offset = std::min(offset, text.size());
    const std::uint64_t line = text.lineAt(offset);
    const std::uint64_t start = text.lineStart(line);
    const std::uint64_t length = text.lineLength(line);
    // The line's break is counted in its units, except on the last line, which has none.
    const std::uint64_t withBreak = line + 1 < text.lineCount() ? length + 1 : length;
    const bool onBreak = offset >= start + length; // the break itself, or the end
    const auto within = [&](QTextBoundaryFinder::BoundaryType type) {
        if (onBreak)
            return std::pair{offset, std::min(offset + 1, text.size())};
        const QString lineText = QString::fromStdU16String(text.lineText(line));
        const auto [from, to] = finderUnit(type, lineText, static_cast<int>(offset - start));
        return std::pair{start + from, start + to};
    };
    switch (boundaryType) {
    case QAccessible::CharBoundary:
        return within(QTextBoundaryFinder::Grapheme);
    case QAccessible::WordBoundary:
        return within(QTextBoundaryFinder::Word);
    case QAccessible::SentenceBoundary:
        return within(QTextBoundaryFinder::Sentence);
    case QAccessible::LineBoundary: {
        // The visual line, as the box wraps it; the last one with the break.
        const AnswerEdit::LinePlace place = edit().placeOf(offset);
        const auto [from, to] = edit().visualLineRange(place);
        return {from, to >= start + length ? start + withBreak : to};
    }
    case QAccessible::ParagraphBoundary:
    case QAccessible::NoBoundary:
        // The line, not the whole text: that may be hundreds of megabytes.
        return {start, start + withBreak};
    }
    // Reached only for a boundary type the switch does not list; the whole line is used.
    return {start, start + withBreak};
}

QString AccessibleAnswerEdit::unitText(std::pair<std::uint64_t, std::uint64_t> unit,
                                       int* startOffset, int* endOffset) const {
    *startOffset = accessibleOffset(unit.first);
    *endOffset = accessibleOffset(unit.second);
    // The reported offsets are capped to int, but the text is read from the full 64-bit range.
    return edit().textRange(unit.first, unit.second - unit.first);
}

QString AccessibleAnswerEdit::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                           int* startOffset, int* endOffset) const {
    return unitText(unitAt(fromAccessible(offset), boundaryType), startOffset, endOffset);
}

QString AccessibleAnswerEdit::textBeforeOffset(int offset,
                                               QAccessible::TextBoundaryType boundaryType,
                                               int* startOffset, int* endOffset) const {
    const auto at = unitAt(fromAccessible(offset), boundaryType);
    // Nothing comes before a unit that starts the text, so the result is empty at [0, 0).
    if (at.first == 0) {
        *startOffset = *endOffset = 0;
        return {};
    }
    // The unit before is the one holding the character just before this unit's start. In "ab cd"
    // at offset 4, the word [3, 5) gives unitAt(2), which is the space, [2, 3).
    return unitText(unitAt(at.first - 1, boundaryType), startOffset, endOffset);
}

QString AccessibleAnswerEdit::textAfterOffset(int offset,
                                              QAccessible::TextBoundaryType boundaryType,
                                              int* startOffset, int* endOffset) const {
    const auto at = unitAt(fromAccessible(offset), boundaryType);
    // A unit that reaches the text's end has nothing after it, so both offsets are reported at the
    // text's size.
    if (at.second >= edit().text().size()) {
        *startOffset = *endOffset = accessibleOffset(edit().text().size());
        return {};
    }
    return unitText(unitAt(at.second, boundaryType), startOffset, endOffset);
}

int AccessibleAnswerEdit::characterCount() const {
    return accessibleOffset(edit().text().size());
}

QRect AccessibleAnswerEdit::characterRect(int offset) const {
    // The edit gives the rect in viewport coordinates, and the rect is empty at or past the end or
    // for a line out of view. A non-empty rect is mapped to global screen coordinates.
    const QRect rect = edit().characterRect(fromAccessible(offset));
    if (rect.isEmpty())
        return {};
    return QRect(edit().viewport()->mapToGlobal(rect.topLeft()), rect.size());
}

int AccessibleAnswerEdit::offsetAtPoint(const QPoint& point) const {
    const QPoint inView = edit().viewport()->mapFromGlobal(point);
    // A point outside the viewport has no character, which is reported as -1.
    if (!edit().viewport()->rect().contains(inView))
        return -1;
    return accessibleOffset(edit().offsetAt(inView));
}

void AccessibleAnswerEdit::scrollToSubstring(int startIndex, int) {
    // Only the start of the substring is brought into view; the end index is ignored.
    edit().ensureVisible(fromAccessible(startIndex));
}

QString AccessibleAnswerEdit::attributes(int offset, int* startOffset, int* endOffset) const {
    // One plain run of text: the line holding the offset, so the answer stays small.
    const AnswerText& text = edit().text();
    // No formatting is reported; the run is the line without its break.
    const std::uint64_t line = text.lineAt(std::min(fromAccessible(offset), text.size()));
    *startOffset = accessibleOffset(text.lineStart(line));
    *endOffset = accessibleOffset(text.lineStart(line) + text.lineLength(line));
    return {};
}

void AccessibleAnswerEdit::deleteText(int startOffset, int endOffset) {
    replaceText(startOffset, endOffset, QString());
}

void AccessibleAnswerEdit::insertText(int offset, const QString& text) {
    replaceText(offset, offset, text);
}

void AccessibleAnswerEdit::replaceText(int startOffset, int endOffset, const QString& text) {
    const std::uint64_t from = fromAccessible(startOffset);
    // An end before the start is raised to the start, so replaceText(5, 2, "x") inserts "x" at 5.
    const std::uint64_t to = std::max(from, fromAccessible(endOffset));
    edit().replaceRange(from, to - from, text);
}
