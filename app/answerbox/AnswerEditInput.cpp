// SPDX-License-Identifier: GPL-3.0-or-later
// What the user does with the answer box: keys, the mouse, the wheel, input
// methods, the clipboard and the context menu, as in a plain text box.
#include "AnswerEdit.h"

#include "AccessibleAnswerEdit.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QStyleHints>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace {

// The standard keys the box acts on itself.
constexpr QKeySequence::StandardKey kEditingKeys[] = {
    QKeySequence::SelectAll,
    QKeySequence::Copy,
    QKeySequence::Cut,
    QKeySequence::Paste,
    QKeySequence::Undo,
    QKeySequence::Redo,
    QKeySequence::MoveToNextChar,
    QKeySequence::SelectNextChar,
    QKeySequence::MoveToPreviousChar,
    QKeySequence::SelectPreviousChar,
    QKeySequence::MoveToNextWord,
    QKeySequence::SelectNextWord,
    QKeySequence::MoveToPreviousWord,
    QKeySequence::SelectPreviousWord,
    QKeySequence::MoveToNextLine,
    QKeySequence::SelectNextLine,
    QKeySequence::MoveToPreviousLine,
    QKeySequence::SelectPreviousLine,
    QKeySequence::MoveToNextPage,
    QKeySequence::SelectNextPage,
    QKeySequence::MoveToPreviousPage,
    QKeySequence::SelectPreviousPage,
    QKeySequence::MoveToStartOfLine,
    QKeySequence::SelectStartOfLine,
    QKeySequence::MoveToEndOfLine,
    QKeySequence::SelectEndOfLine,
    QKeySequence::MoveToStartOfDocument,
    QKeySequence::SelectStartOfDocument,
    QKeySequence::MoveToEndOfDocument,
    QKeySequence::SelectEndOfDocument,
    QKeySequence::Delete,
    QKeySequence::DeleteEndOfWord,
    QKeySequence::DeleteStartOfWord,
};

// The interval at which the view follows a mouse held past its edge.
constexpr int kAutoScrollMs = 100;

// Decides whether a key press that matched no standard key types its text. Empty text and Ctrl
// without Alt are shortcuts, so they are refused.
bool isTypedText(const QKeyEvent& event) {
    const QString text = event.text();
    if (text.isEmpty())
        return false;
    // Ctrl combinations are shortcuts, unless AltGr (Ctrl+Alt on some systems) types.
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    if ((modifiers & Qt::ControlModifier) && !(modifiers & Qt::AltModifier))
        return false;
    // Only the first character is judged. It passes if it is printable, a format or private-use
    // character, or a tab. A high surrogate followed by a low one also passes: QChar::isPrint is
    // false for a lone surrogate, so a character outside the BMP would otherwise be dropped.
    // Control text such as Escape's is refused.
    const QChar first = text.at(0);
    return first.isPrint() || first.category() == QChar::Other_Format ||
           first.category() == QChar::Other_PrivateUse || first == QChar('\t') ||
           (first.isHighSurrogate() && text.size() > 1 && text.at(1).isLowSurrogate());
}

// Looks the label up in the "QWidgetTextControl" context so that Qt's own translations of a plain
// text box's menu apply. The shortcut is appended after a tab in native form only when both the
// application attribute and the style hints allow it.
QString menuText(const char* text, QKeySequence::StandardKey key) {
    QString shown = QCoreApplication::translate("QWidgetTextControl", text);
    if (!QCoreApplication::testAttribute(Qt::AA_DontShowShortcutsInContextMenus) &&
        QGuiApplication::styleHints()->showShortcutsInContextMenus())
        shown += u'\t' + QKeySequence(key).toString(QKeySequence::NativeText);
    return shown;
}

} // namespace

bool AnswerEdit::event(QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride) {
        // The keys a text box uses itself are no window's shortcuts while it has the focus.
        auto& key = static_cast<QKeyEvent&>(*event);
        const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
        const bool plain = modifiers == Qt::NoModifier || modifiers == Qt::ShiftModifier;
        // Keys below Qt::Key_Escape are the ones that produce characters. Together with the keys
        // listed here, unmodified or shifted, they are the keys a text box takes for itself.
        const bool editingKey = key.key() < Qt::Key_Escape || key.key() == Qt::Key_Return ||
                                key.key() == Qt::Key_Enter || key.key() == Qt::Key_Delete ||
                                key.key() == Qt::Key_Home || key.key() == Qt::Key_End ||
                                key.key() == Qt::Key_Backspace || key.key() == Qt::Key_Left ||
                                key.key() == Qt::Key_Right || key.key() == Qt::Key_Up ||
                                key.key() == Qt::Key_Down;
        const auto shortcutOfTheBox = [&key](QKeySequence::StandardKey standard) {
            return key.matches(standard);
        };
        // Accepting the override makes Qt deliver the key as a key press to this box instead of
        // firing a window shortcut bound to the same keys.
        if ((plain && editingKey) ||
            std::any_of(std::begin(kEditingKeys), std::end(kEditingKeys), shortcutOfTheBox)) {
            key.accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

// Standard key sequences are tried first, in the order of kEditingKeys, and the first match
// decides. All moves are computed from the caret as it was before this event.
void AnswerEdit::keyPressEvent(QKeyEvent* event) {
    const auto matched =
        std::find_if(std::begin(kEditingKeys), std::end(kEditingKeys),
                     [event](QKeySequence::StandardKey key) { return event->matches(key); });
    const Offset position = m_position;
    if (matched != std::end(kEditingKeys)) {
        switch (*matched) {
        case QKeySequence::SelectAll:
            selectAll();
            break;
        case QKeySequence::Copy:
            copy();
            break;
        case QKeySequence::Cut:
            cut();
            break;
        case QKeySequence::Paste:
            paste();
            break;
        case QKeySequence::Undo:
        case QKeySequence::Redo:
            // The box keeps no history: what the module sent can't be taken back.
            break;
        case QKeySequence::MoveToNextChar:
            // With a selection, Right collapses it to its end instead of stepping one character
            // past the caret. Left does the same toward the start.
            moveCaret(hasSelection() ? selectionEnd() : nextCursorOffset(position, false), false);
            break;
        case QKeySequence::SelectNextChar:
            moveCaret(nextCursorOffset(position, false), true);
            break;
        case QKeySequence::MoveToPreviousChar:
            moveCaret(hasSelection() ? selectionStart() : previousCursorOffset(position, false),
                      false);
            break;
        case QKeySequence::SelectPreviousChar:
            moveCaret(previousCursorOffset(position, false), true);
            break;
        case QKeySequence::MoveToNextWord:
        case QKeySequence::SelectNextWord:
            moveCaret(nextCursorOffset(position, true), *matched == QKeySequence::SelectNextWord);
            break;
        case QKeySequence::MoveToPreviousWord:
        case QKeySequence::SelectPreviousWord:
            moveCaret(previousCursorOffset(position, true),
                      *matched == QKeySequence::SelectPreviousWord);
            break;
        case QKeySequence::MoveToNextLine:
        case QKeySequence::SelectNextLine:
            // nextPlace gives nothing past the last visual line. In that case moveCaretToPlace
            // only collapses a selection, or does nothing.
            moveCaretToPlace(nextPlace(placeOf(position)),
                             *matched == QKeySequence::SelectNextLine);
            break;
        case QKeySequence::MoveToPreviousLine:
        case QKeySequence::SelectPreviousLine:
            moveCaretToPlace(previousPlace(placeOf(position)),
                             *matched == QKeySequence::SelectPreviousLine);
            break;
        case QKeySequence::MoveToNextPage:
        case QKeySequence::SelectNextPage:
            pageUpDown(true, *matched == QKeySequence::SelectNextPage);
            break;
        case QKeySequence::MoveToPreviousPage:
        case QKeySequence::SelectPreviousPage:
            pageUpDown(false, *matched == QKeySequence::SelectPreviousPage);
            break;
        case QKeySequence::MoveToStartOfLine:
        case QKeySequence::SelectStartOfLine:
            // Home and End act on the visual line holding the caret, not on the whole line of the
            // text.
            moveCaret(startOf(placeOf(position)), *matched == QKeySequence::SelectStartOfLine);
            break;
        case QKeySequence::MoveToEndOfLine:
        case QKeySequence::SelectEndOfLine:
            moveCaret(endOf(placeOf(position)), *matched == QKeySequence::SelectEndOfLine);
            break;
        case QKeySequence::MoveToStartOfDocument:
        case QKeySequence::SelectStartOfDocument:
            moveCaret(0, *matched == QKeySequence::SelectStartOfDocument);
            break;
        case QKeySequence::MoveToEndOfDocument:
        case QKeySequence::SelectEndOfDocument:
            moveCaret(m_text.size(), *matched == QKeySequence::SelectEndOfDocument);
            break;
        case QKeySequence::Delete:
            // Removes the selection if there is one, otherwise one cursor step forward. At a
            // line's end that step is the break, so the two lines join.
            removeSelectionOr(position, nextCursorOffset(position, false));
            break;
        case QKeySequence::DeleteEndOfWord:
            removeSelectionOr(position, nextCursorOffset(position, true));
            break;
        case QKeySequence::DeleteStartOfWord:
            removeSelectionOr(previousCursorOffset(position, true), position);
            break;
        default:
            break;
        }
        // Every matched standard key is accepted, including Undo and Redo that do nothing, so none
        // of them reaches the parent.
        event->accept();
        return;
    }
    switch (event->key()) {
    case Qt::Key_Backspace:
        // Only bare, shifted or keypad Backspace is handled here. Other modifiers fall through to
        // the typed-text test, which refuses them.
        if (!(event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier))) {
            // One character back, not a whole cluster, so an accent can be corrected.
            Offset from = position > 0 ? position - 1 : 0;
            if (from > 0 && QChar::isLowSurrogate(m_text.text(from, 1).front()) &&
                QChar::isHighSurrogate(m_text.text(from - 1, 1).front()))
                --from;
            removeSelectionOr(from, position);
            event->accept();
            return;
        }
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Return and Enter both insert a line break through the same path as typing, so a
        // selection is replaced by it.
        insertText(QString(QChar('\n')));
        event->accept();
        return;
    default:
        break;
    }
    if (isTypedText(*event)) {
        insertText(event->text());
        event->accept();
        return;
    }
    // Keys the box does not use are left to the parent widget.
    event->ignore();
}

// While tabChangesFocus is off, returning false keeps Tab from moving the focus. QWidget then
// passes the key press on to keyPressEvent, where isTypedText accepts '\t'.
bool AnswerEdit::focusNextPrevChild(bool next) {
    if (!m_tabChangesFocus)
        return false;
    return QAbstractScrollArea::focusNextPrevChild(next);
}

// A selection always wins over the range given, and an empty or reversed range removes nothing.
// Passing the caret as both ends therefore removes only a selection; cut, the menu's Delete and a
// new preedit use it that way.
void AnswerEdit::removeSelectionOr(Offset from, Offset to) {
    if (hasSelection()) {
        from = selectionStart();
        to = selectionEnd();
    }
    if (to > from)
        replaceRange(from, to - from, QString());
}

void AnswerEdit::selectAll() {
    setSelection(0, m_text.size());
}

// Both ends are clamped to the text's size. Unlike moveCaret, this neither scrolls nor restarts
// the blink, and it notifies only when an end actually moved.
void AnswerEdit::setSelection(Offset anchor, Offset position) {
    const Offset oldAnchor = m_anchor;
    const Offset oldPosition = m_position;
    m_anchor = std::min(anchor, m_text.size());
    m_position = std::min(position, m_text.size());
    if (m_anchor != oldAnchor || m_position != oldPosition)
        selectionChanged(oldAnchor, oldPosition);
}

// The old anchor and caret are kept so selectionChanged can report what changed.
void AnswerEdit::moveCaret(Offset position, bool keepAnchor) {
    const Offset oldAnchor = m_anchor;
    const Offset oldPosition = m_position;
    m_position = std::min(position, m_text.size());
    if (!keepAnchor)
        m_anchor = m_position;
    // A line drawn with an input method's preedit is laid out again without it.
    if (!m_preedit.isEmpty()) {
        m_layouts.forget(m_text.lineAt(oldPosition));
        m_layouts.forget(m_text.lineAt(m_position));
    }
    // The view follows before the repaint. updateMicroFocus then tells the input method that the
    // caret rectangle moved.
    ensureVisible(m_position);
    restartBlinking();
    if (m_anchor != oldAnchor || m_position != oldPosition)
        selectionChanged(oldAnchor, oldPosition);
    viewport()->update();
    updateMicroFocus();
}

// Repaints the viewport, then informs an active screen reader with offsets converted by
// accessibleOffset.
void AnswerEdit::selectionChanged(Offset oldAnchor, Offset oldPosition) {
    viewport()->update();
    if (!QAccessible::isActive())
        return;
    if (m_position != oldPosition) {
        // A caret event is sent only when the caret itself moved, not for an anchor-only change.
        QAccessibleTextCursorEvent moved(this, accessibleOffset(m_position));
        QAccessible::updateAccessibility(&moved);
    }
    // A selection event is also sent when a selection existed before, so one that has just been
    // cleared is reported as empty.
    if (hasSelection() || oldAnchor != oldPosition) {
        QAccessibleTextSelectionEvent selection(this, accessibleOffset(selectionStart()),
                                                accessibleOffset(selectionEnd()));
        QAccessible::updateAccessibility(&selection);
    }
}

// Up and Down keep the x the caret had when the run of vertical moves began. Example: caret at x
// 120 on a long line; Down onto a short line lands at its end, x 40; the next Down aims for 120
// again.
void AnswerEdit::moveCaretToPlace(std::optional<LinePlace> place, bool keepAnchor) {
    if (!keepAnchor && hasSelection() && !place)
        place = placeOf(m_position);
    if (!place)
        return;
    // The x is read before the move and stored after it, because moveCaret does not clear m_keptX
    // and caretX would otherwise return the new position.
    const qreal x = caretX();
    moveCaret(offsetIn(*place, x), keepAnchor);
    m_keptX = x;
}

// Without a kept x, this is the x of the caret within the visual line that holds it in the line's
// layout.
qreal AnswerEdit::caretX() const {
    if (m_keptX)
        return *m_keptX;
    const std::uint64_t line = m_text.lineAt(m_position);
    const QTextLayout& layout = layoutOf(line);
    const int inLine = static_cast<int>(m_position - m_text.lineStart(line));
    return layout.lineForTextPosition(inLine).cursorToX(inLine);
}

// xToCursor of the chosen visual line gives the in-line offset nearest to x. A layout with no
// lines yields the line's start.
AnswerEdit::Offset AnswerEdit::offsetIn(LinePlace place, qreal x) const {
    const QTextLayout& layout = layoutOf(place.line);
    const int inLine = layout.lineCount() > 0 ? layout.lineAt(place.visualLine).xToCursor(x) : 0;
    return m_text.lineStart(place.line) + static_cast<Offset>(std::max(0, inLine));
}

AnswerEdit::Offset AnswerEdit::startOf(LinePlace place) const {
    const QTextLayout& layout = layoutOf(place.line);
    const int start = layout.lineCount() > 0 ? layout.lineAt(place.visualLine).textStart() : 0;
    return m_text.lineStart(place.line) + static_cast<Offset>(start);
}

// The last visual line ends at the line's length, which is just before the break.
AnswerEdit::Offset AnswerEdit::endOf(LinePlace place) const {
    const QTextLayout& layout = layoutOf(place.line);
    if (layout.lineCount() == 0 || place.visualLine + 1 >= layout.lineCount())
        return m_text.lineStart(place.line) + m_text.lineLength(place.line);
    // A wrapped line ends before the space it broke at, as in a plain text box.
    const QTextLine textLine = layout.lineAt(place.visualLine);
    int end = textLine.textStart() + textLine.textLength();
    const QString& text = layout.text();
    if (end > textLine.textStart() && text.at(end - 1).isSpace())
        --end;
    return m_text.lineStart(place.line) + static_cast<Offset>(end);
}

// At the end of a line's text the next offset is just over the break, counted as one offset and
// clamped to the text's size. Inside a line, QTextLayout steps over whole grapheme clusters, or to
// the next word boundary when `words` is set.
AnswerEdit::Offset AnswerEdit::nextCursorOffset(Offset offset, bool words) const {
    const std::uint64_t line = m_text.lineAt(offset);
    const Offset start = m_text.lineStart(line);
    const Offset length = m_text.lineLength(line);
    if (offset >= start + length)
        return std::min(offset + 1, m_text.size()); // over the break
    const QTextLayout& layout = layoutOf(line);
    const int next =
        layout.nextCursorPosition(static_cast<int>(offset - start),
                                  words ? QTextLayout::SkipWords : QTextLayout::SkipCharacters);
    return start + static_cast<Offset>(next);
}

// At a line's start this steps back over the break to the end of the previous line; offset 0 stays
// at 0.
AnswerEdit::Offset AnswerEdit::previousCursorOffset(Offset offset, bool words) const {
    const std::uint64_t line = m_text.lineAt(offset);
    const Offset start = m_text.lineStart(line);
    if (offset <= start)
        return offset > 0 ? offset - 1 : 0; // over the break
    const QTextLayout& layout = layoutOf(line);
    const int previous =
        layout.previousCursorPosition(static_cast<int>(offset - start),
                                      words ? QTextLayout::SkipWords : QTextLayout::SkipCharacters);
    return start + static_cast<Offset>(previous);
}

// Finds the word boundaries around the offset within its own line. A double-click between words
// selects the run of spaces there, since that run also lies between two boundaries.
std::pair<AnswerEdit::Offset, AnswerEdit::Offset> AnswerEdit::wordAt(Offset offset) const {
    const std::uint64_t line = m_text.lineAt(offset);
    const Offset start = m_text.lineStart(line);
    const QString text = layoutOf(line).text();
    const int at = static_cast<int>(offset - start);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Word, text);
    finder.setPosition(at);
    // If the offset already starts an item, the word begins there. Otherwise it begins at the
    // previous boundary, and a missing boundary (-1) is taken as the line's start.
    int from =
        finder.isAtBoundary() && (finder.boundaryReasons() & QTextBoundaryFinder::StartOfItem)
            ? at
            : std::max(0, static_cast<int>(finder.toPreviousBoundary()));
    finder.setPosition(from);
    // A missing next boundary means the word runs to the end of the line.
    int to = static_cast<int>(finder.toNextBoundary());
    if (to < 0)
        to = static_cast<int>(text.size());
    if (from < 0)
        from = 0;
    return {start + static_cast<Offset>(from), start + static_cast<Offset>(to)};
}

void AnswerEdit::pageUpDown(bool down, bool keepAnchor) {
    // As a plain text box pages: the view moves by what it shows whole, and the
    // caret keeps its height in the view (to the first or last line at an end).
    ensureVisible(m_position);
    const qreal x = caretX();
    const auto topOfPlace = [this](LinePlace place) {
        const std::optional<qreal> top = topInView(place.line);
        return top ? *top + layoutOf(place.line).lineAt(place.visualLine).y() : 0.0;
    };
    const qreal keptY = topOfPlace(placeOf(m_position));
    const LinePlace oldTop = m_top;
    // Walks down from the top, adding each text line's height once its last visual line is passed.
    // It stops at the first visual line whose bottom falls past the viewport. That partly hidden
    // line becomes the new top, no further than maximumTop. If everything fits, the view stays.
    if (down) {
        std::optional<LinePlace> place = m_top;
        qreal y = topOffset();
        for (; place; place = nextPlace(*place)) {
            const QTextLine textLine = layoutOf(place->line).lineAt(place->visualLine);
            if (y + textLine.y() + textLine.height() > viewport()->height())
                break;
            if (place->visualLine + 1 >= visualLinesOf(place->line))
                y += heightOf(place->line);
        }
        if (place)
            setTop(std::min(*place, maximumTop()));
    } else {
        // Adds the heights of the visual lines above the top until they exceed one viewport. The
        // last one that still fits becomes the new top.
        qreal above = 0;
        LinePlace top = m_top;
        for (auto previous = previousPlace(top); previous; previous = previousPlace(top)) {
            above += layoutOf(previous->line).lineAt(previous->visualLine).height();
            if (above > viewport()->height())
                break;
            top = *previous;
        }
        setTop(top);
    }
    // When the view did not move, the loop carries the caret to the first or last visual line.
    // Otherwise the caret walks line by line until it reaches its old height in the view.
    const bool atEnd = m_top == oldTop;
    LinePlace caret = placeOf(m_position);
    for (auto next = down ? nextPlace(caret) : previousPlace(caret); next;
         next = down ? nextPlace(caret) : previousPlace(caret)) {
        caret = *next;
        if (!atEnd && (down ? topOfPlace(caret) >= keptY : topOfPlace(caret) <= keptY))
            break;
    }
    moveCaret(offsetIn(caret, x), keepAnchor);
    m_keptX = x;
}

void AnswerEdit::copy() const {
    copyTo(QClipboard::Clipboard);
}

// Copies, then removes only the selection. Without a selection nothing is copied or removed.
void AnswerEdit::cut() {
    if (!hasSelection())
        return;
    copy();
    removeSelectionOr(m_position, m_position);
}

void AnswerEdit::paste() {
    pasteFrom(QClipboard::Clipboard);
}

// Nothing is copied without a selection. The primary selection is used only where the platform has
// one. The clipboard takes ownership of the QMimeData.
void AnswerEdit::copyTo(QClipboard::Mode mode) const {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!hasSelection() || (mode == QClipboard::Selection && !clipboard->supportsSelection()))
        return;
    auto* data = new QMimeData;
    data->setText(selectedText());
    clipboard->setMimeData(data, mode);
}

void AnswerEdit::pasteFrom(QClipboard::Mode mode) {
    insertFromMimeData(QGuiApplication::clipboard()->mimeData(mode));
}

// Only text is pasted; a null or text-less clipboard inserts nothing.
void AnswerEdit::insertFromMimeData(const QMimeData* source) {
    if (source && source->hasText())
        insertText(source->text());
}

// The caret is shown at once, then toggled every half flash time, so one on-off cycle lasts
// flashTime. Example: 1000 ms toggles every 500 ms. A flash time below 2, or no focus, stops the
// timer and leaves the caret shown.
void AnswerEdit::restartBlinking() {
    m_cursorOn = true;
    const int flashTime = QGuiApplication::styleHints()->cursorFlashTime();
    if (hasFocus() && flashTime >= 2)
        m_blink.start(flashTime / 2, this);
    else
        m_blink.stop();
}

void AnswerEdit::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    restartBlinking();
    viewport()->update();
}

// Without the focus, the caret is hidden and stops blinking.
void AnswerEdit::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    m_blink.stop();
    m_cursorOn = false;
    viewport()->update();
}

// One handler serves all three QBasicTimers, told apart by their ids. Any other timer goes to the
// base class.
void AnswerEdit::timerEvent(QTimerEvent* event) {
    if (event->timerId() == m_blink.timerId()) {
        m_cursorOn = !m_cursorOn;
        // Only the caret's rectangle, widened by a pixel on each side, is repainted for a blink.
        viewport()->update(cursorRect(m_position).adjusted(-1, 0, 1, 0));
    } else if (event->timerId() == m_autoScroll.timerId()) {
        autoScroll();
    } else if (event->timerId() == m_tripleClick.timerId()) {
        // The triple-click timer only has to be running during the double-click interval; when it
        // fires, it just ends.
        m_tripleClick.stop();
    } else {
        QAbstractScrollArea::timerEvent(event);
    }
}

// Buttons other than the left one are accepted here but do nothing. A middle-button paste happens
// on release.
void AnswerEdit::mousePressEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    m_lastMousePoint = point;
    // A click ends any run of vertical moves, so the next Up or Down starts from the clicked
    // column.
    m_keptX.reset();
    // A third press close to the double-click point within the double-click interval selects the
    // whole line of the text, not just the visual line, without its break.
    if (m_tripleClick.isActive() &&
        (point - m_tripleClickPoint).manhattanLength() < QApplication::startDragDistance()) {
        const std::uint64_t line = m_text.lineAt(offsetAt(point));
        setSelection(m_text.lineStart(line), m_text.lineStart(line) + m_text.lineLength(line));
        m_tripleClick.stop();
        m_selectingByMouse = false;
        copyTo(QClipboard::Selection);
        return;
    }
    // Shift extends the selection from the anchor; a plain click collapses it at the clicked
    // offset.
    moveCaret(offsetAt(point), event->modifiers() & Qt::ShiftModifier);
    m_selectingByMouse = true;
}

// Only a drag that started with a left press extends the selection. This excludes drags after a
// double or triple click.
void AnswerEdit::mouseMoveEvent(QMouseEvent* event) {
    if (!m_selectingByMouse || !(event->buttons() & Qt::LeftButton))
        return;
    m_lastMousePoint = event->position().toPoint();
    // Outside the viewport, a timer keeps scrolling while the mouse is still; once the mouse is
    // back inside, the timer stops.
    if (viewport()->rect().contains(m_lastMousePoint))
        m_autoScroll.stop();
    else if (!m_autoScroll.isActive())
        m_autoScroll.start(kAutoScrollMs, this);
    moveCaret(offsetAt(m_lastMousePoint), true);
}

// Each tick scrolls one line toward the mouse, then extends the selection to the offset drawn
// nearest to the last mouse point.
void AnswerEdit::autoScroll() {
    if (m_lastMousePoint.y() < 0)
        scrollByLines(-1);
    else if (m_lastMousePoint.y() >= viewport()->height())
        scrollByLines(1);
    moveCaret(offsetAt(m_lastMousePoint), true);
}

// Releasing the left button puts the selection into the primary selection where the platform has
// one.
void AnswerEdit::mouseReleaseEvent(QMouseEvent* event) {
    m_autoScroll.stop();
    if (event->button() == Qt::LeftButton) {
        m_selectingByMouse = false;
        copyTo(QClipboard::Selection);
    } else if (event->button() == Qt::MiddleButton &&
               QGuiApplication::clipboard()->supportsSelection()) {
        // X11's primary selection goes in where the middle button is let go.
        moveCaret(offsetAt(event->position().toPoint()), false);
        // The caret moves to the release point first, dropping any selection, so the paste goes
        // where the button was let go.
        pasteFrom(QClipboard::Selection);
    }
}

// The selection is copied to the primary selection. Turning off drag selection keeps a following
// move from shrinking the word.
void AnswerEdit::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    const auto [from, to] = wordAt(offsetAt(event->position().toPoint()));
    setSelection(from, to);
    m_selectingByMouse = false;
    m_tripleClickPoint = event->position().toPoint();
    m_tripleClick.start(QApplication::doubleClickInterval(), this);
    copyTo(QClipboard::Selection);
}

// Partial deltas from fine-grained devices add up until a full step. Example: 40, 40 and then 50
// sum to 130, giving one notch with 10 left over. Division truncates toward zero, so -130 gives -1
// with -10 left. With three lines per notch, one notch away from the user scrolls up three lines.
void AnswerEdit::wheelEvent(QWheelEvent* event) {
    // Notches of the wheel, each the desktop's number of lines.
    m_wheelDelta += event->angleDelta().y();
    const int notches = m_wheelDelta / QWheelEvent::DefaultDeltasPerStep;
    m_wheelDelta -= notches * QWheelEvent::DefaultDeltasPerStep;
    if (notches != 0)
        scrollByLines(-notches * QApplication::wheelScrollLines());
    event->accept();
}

// Undo and Redo are shown but always disabled, because the box keeps no history. The other actions
// are enabled by the current selection, the clipboard and whether there is any text. The caller
// gets a menu parented to the box.
QMenu* AnswerEdit::createStandardContextMenu() {
    // The menu of a plain text box, in its words (and its translations).
    auto* menu = new QMenu(this);
    QAction* undo = menu->addAction(menuText("&Undo", QKeySequence::Undo));
    undo->setEnabled(false);
    undo->setObjectName(QStringLiteral("edit-undo"));
    QAction* redo = menu->addAction(menuText("&Redo", QKeySequence::Redo));
    redo->setEnabled(false);
    redo->setObjectName(QStringLiteral("edit-redo"));
    menu->addSeparator();
    QAction* cutAction =
        menu->addAction(menuText("Cu&t", QKeySequence::Cut), this, &AnswerEdit::cut);
    cutAction->setEnabled(hasSelection());
    cutAction->setObjectName(QStringLiteral("edit-cut"));
    QAction* copyAction =
        menu->addAction(menuText("&Copy", QKeySequence::Copy), this, &AnswerEdit::copy);
    copyAction->setEnabled(hasSelection());
    copyAction->setObjectName(QStringLiteral("edit-copy"));
    QAction* pasteAction =
        menu->addAction(menuText("&Paste", QKeySequence::Paste), this, &AnswerEdit::paste);
    const QMimeData* clipboard = QGuiApplication::clipboard()->mimeData();
    pasteAction->setEnabled(clipboard && clipboard->hasText());
    pasteAction->setObjectName(QStringLiteral("edit-paste"));
    QAction* deleteAction =
        menu->addAction(QCoreApplication::translate("QWidgetTextControl", "Delete"), this,
                        [this] { removeSelectionOr(m_position, m_position); });
    deleteAction->setEnabled(hasSelection());
    deleteAction->setObjectName(QStringLiteral("edit-delete"));
    menu->addSeparator();
    QAction* all = menu->addAction(menuText("Select All", QKeySequence::SelectAll), this,
                                   &AnswerEdit::selectAll);
    all->setEnabled(m_text.size() > 0);
    all->setObjectName(QStringLiteral("select-all"));
    // Each action's object name doubles as the name of its icon in the current icon theme.
    for (QAction* action : menu->actions()) {
        if (!action->objectName().isEmpty())
            action->setIcon(QIcon::fromTheme(action->objectName()));
    }
    return menu;
}

void AnswerEdit::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = createStandardContextMenu();
    // Each menu is built afresh and freed when it closes. popup does not block.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

// replacementStart is relative to the caret, and a range starting before the text is clamped to 0.
// Example: caret 10, start -2, length 2 selects 8 to 10 for the commit to replace. With a
// selection already present, the commit replaces that selection instead.
void AnswerEdit::inputMethodEvent(QInputMethodEvent* event) {
    if (!event->commitString().isEmpty() || event->replacementLength() > 0) {
        if (event->replacementLength() > 0 && !hasSelection()) {
            const qint64 from = static_cast<qint64>(m_position) + event->replacementStart();
            const Offset start = static_cast<Offset>(std::max<qint64>(0, from));
            setSelection(start, start + static_cast<Offset>(event->replacementLength()));
        }
        insertText(event->commitString());
    }
    const QString preedit = event->preeditString();
    // The preedit caret defaults to the end of the preedit unless a Cursor attribute places it.
    int preeditCursor = static_cast<int>(preedit.size());
    for (const QInputMethodEvent::Attribute& attribute : event->attributes()) {
        if (attribute.type == QInputMethodEvent::Cursor)
            preeditCursor = attribute.start;
    }
    if (preedit != m_preedit || preeditCursor != m_preeditCursor) {
        // A new preedit first removes the selection, as typing would. The caret's line is then
        // laid out again so the preedit is drawn into it.
        if (!preedit.isEmpty() && hasSelection())
            removeSelectionOr(m_position, m_position);
        m_preedit = preedit;
        m_preeditCursor = preeditCursor;
        m_layouts.forget(m_text.lineAt(m_position));
        viewport()->update();
    }
    event->accept();
    // The caret is brought into view even when the preedit did not change.
    ensureVisible(m_position);
}

// Positions are reported relative to the caret's line and clamped to it. An anchor in an earlier
// line reports 0, and one in a later line reports the line's length.
QVariant AnswerEdit::inputMethodQuery(Qt::InputMethodQuery query) const {
    const std::uint64_t line = m_text.lineAt(m_position);
    const Offset lineStart = m_text.lineStart(line);
    const auto inLine = [&](Offset offset) {
        return offset < lineStart
                   ? 0
                   : static_cast<int>(std::min(offset - lineStart, m_text.lineLength(line)));
    };
    switch (query) {
    case Qt::ImEnabled:
        return isEnabled();
    case Qt::ImReadOnly:
        return false;
    case Qt::ImHints:
    case Qt::ImInputItemClipRectangle:
        return QAbstractScrollArea::inputMethodQuery(query);
    case Qt::ImCursorRectangle:
        // The caret rectangle is in viewport coordinates; shifting it by the viewport's position
        // gives the widget coordinates the input method expects.
        return QRectF(cursorRect(m_position)).translated(viewport()->pos());
    case Qt::ImFont:
        return font();
    case Qt::ImCursorPosition:
        return inLine(m_position);
    case Qt::ImAnchorPosition:
        return inLine(m_anchor);
    case Qt::ImAbsolutePosition:
        return accessibleOffset(m_position);
    case Qt::ImSurroundingText:
        // The caret's line, never the whole text.
        return QString::fromStdU16String(m_text.lineText(line));
    case Qt::ImTextBeforeCursor:
        return textRange(lineStart, m_position - lineStart);
    case Qt::ImTextAfterCursor:
        return textRange(m_position, lineStart + m_text.lineLength(line) - m_position);
    case Qt::ImCurrentSelection: {
        // The part of the selection in the caret's line.
        const Offset lineEnd = lineStart + m_text.lineLength(line);
        const Offset from = std::clamp(selectionStart(), lineStart, lineEnd);
        return textRange(from, std::clamp(selectionEnd(), from, lineEnd) - from);
    }
    case Qt::ImMaximumTextLength:
        // An invalid QVariant sets no limit on length.
        return QVariant();
    default:
        return QAbstractScrollArea::inputMethodQuery(query);
    }
}
