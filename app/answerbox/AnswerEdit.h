// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AnswerText.h"
#include "LineLayouts.h"
#include "ViewUnderlay.h"

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QClipboard>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QMenu;
class QMimeData;

// The answer box: an editable, word-wrapping text box that holds what the module
// sent about one byte per character. It lays out only the lines in view (a bounded
// cache of them) and scrolls by lines - a line of the text and a visual line within
// it - so nothing it does costs more as the text grows. It draws, wraps and
// selects as a QPlainTextEdit of the same font, width and style does.
class AnswerEdit : public QAbstractScrollArea {
    Q_OBJECT
    Q_PROPERTY(bool tabChangesFocus READ tabChangesFocus WRITE setTabChangesFocus)

public:
    using Offset = AnswerText::Offset;

    // A visual line: the line of the text and the wrapped line within it.
    struct LinePlace {
        std::uint64_t line = 0;
        int visualLine = 0;
        friend auto operator<=>(const LinePlace&, const LinePlace&) = default;
    };

    explicit AnswerEdit(QWidget* parent = nullptr);
    ~AnswerEdit() override;

    // Each chunk becomes one new line after the last, exactly as received (see
    // AnswerText::appendEntry), all in one edit; the newest then comes into view.
    void appendEntries(const std::vector<std::string>& chunks);

    // Takes everything out, as a user selecting all and deleting does.
    void clear();

    const AnswerText& text() const { return m_text; }
    // The whole text, breaks as '\n' (for tests: it copies everything).
    QString toPlainText() const;
    // A range of the text with each break as `lineBreak`.
    QString textRange(Offset from, Offset count, QChar lineBreak = QChar('\n')) const;

    // Editing as the user does it: replaces the selection, the caret after the text.
    void insertText(const QString& text);
    // Replaces `count` characters at `from` with `text`, as one edit.
    void replaceRange(Offset from, Offset count, const QString& text);

    Offset cursorPosition() const { return m_position; }
    Offset anchorPosition() const { return m_anchor; }
    bool hasSelection() const { return m_anchor != m_position; }
    Offset selectionStart() const { return std::min(m_anchor, m_position); }
    Offset selectionEnd() const { return std::max(m_anchor, m_position); }
    void setSelection(Offset anchor, Offset position);
    void setCursorPosition(Offset position) { setSelection(position, position); }
    // The selection, breaks as '\n'.
    QString selectedText() const;
    void selectAll();
    void copy() const;
    void cut();
    void paste();

    // Where the caret at `offset` is drawn, in viewport coordinates; an empty
    // rectangle when that line is not in view.
    QRect cursorRect(Offset offset) const;
    // Where the character at `offset` is drawn, in viewport coordinates; an empty
    // rectangle when its line is not in view.
    QRect characterRect(Offset offset) const;
    // The visual line holding `offset`, and the offsets [start, next line's start) of one.
    LinePlace placeOf(Offset offset) const;
    std::pair<Offset, Offset> visualLineRange(LinePlace place) const;
    // The offset drawn nearest to a point of the viewport.
    Offset offsetAt(QPoint viewportPoint) const;
    // The text's lines that are at least partly in view, as [first, last].
    std::pair<std::uint64_t, std::uint64_t> linesInView() const;
    LinePlace viewTop() const { return m_top; }
    void scrollToEnd();
    // Scrolls as little as needed to bring the visual line holding `offset` into view.
    void ensureVisible(Offset offset);

    bool tabChangesFocus() const { return m_tabChangesFocus; }
    void setTabChangesFocus(bool changes) { m_tabChangesFocus = changes; }

    QMenu* createStandardContextMenu();

    // The lines whose layouts are kept now (for the tests and the bench).
    std::size_t laidOutLines() const { return m_layouts.size(); }

signals:
    // After each appendEntries that added anything.
    void entriesAppended();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    // Layout of one line of the text at the box's width, made on demand.
    QTextLayout& layoutOf(std::uint64_t line) const;
    // A line's height as the box stacks them (the last one with the bottom margin).
    qreal heightOf(std::uint64_t line) const;
    qreal margin() const { return kDocumentMargin; }
    int visualLinesOf(std::uint64_t line) const;
    // Where the caret at `offset` is drawn, or with `toNextCharacter` the character
    // after it; empty when its line is not in view.
    QRectF drawnBetween(Offset offset, bool toNextCharacter) const;
    // The top of `line` in viewport coordinates, if the line is in view.
    std::optional<qreal> topInView(std::uint64_t line) const;
    // The first drawn pixel row of the top line, relative to the viewport's top.
    qreal topOffset() const;
    std::optional<LinePlace> nextPlace(LinePlace place) const;
    std::optional<LinePlace> previousPlace(LinePlace place) const;
    // The top at which `bottomLine` is the last visual line wholly in view, or with
    // `toEnd` the top at which the text's end (and its bottom margin) is.
    LinePlace topShowing(LinePlace bottomLine, bool toEnd) const;
    LinePlace maximumTop() const;
    void setTop(LinePlace top);
    void keepTopInText();
    void scrollByLines(int lines);
    // The x the caret keeps while it moves up and down.
    qreal caretX() const;
    Offset offsetIn(LinePlace place, qreal x) const;
    Offset startOf(LinePlace place) const;
    Offset endOf(LinePlace place) const;
    Offset nextCursorOffset(Offset offset, bool words) const;
    Offset previousCursorOffset(Offset offset, bool words) const;
    std::pair<Offset, Offset> wordAt(Offset offset) const;

    // The caret (and the anchor unless `keepAnchor`) moves; shown, the view follows.
    void moveCaret(Offset position, bool keepAnchor);
    void moveCaretToPlace(std::optional<LinePlace> place, bool keepAnchor);
    void pageUpDown(bool down, bool keepAnchor);
    void removeSelectionOr(Offset from, Offset to);
    // Every edit goes through here: the text, the layouts, the caret and the screen reader.
    void edit(Offset from, Offset count, const std::u16string& text);
    void afterEdit(std::uint64_t firstLine, bool linesShifted);
    void selectionChanged(Offset oldAnchor, Offset oldPosition);
    void copyTo(QClipboard::Mode mode) const;
    void pasteFrom(QClipboard::Mode mode);
    void insertFromMimeData(const QMimeData* source);
    void restartBlinking();
    void autoScroll();
    void notifyInserted(Offset at, Offset count) const;
    void notifyRemoved(Offset at, const QString& removed) const;

    static constexpr qreal kDocumentMargin = 4;
    static constexpr int kCursorWidth = 1;
    static constexpr std::size_t kLaidOutLines = 300;
    // About a megabyte of layouts and their glyphs; many times what a view shows.
    static constexpr std::size_t kLaidOutCharacters = std::size_t{32} * 1024;

    AnswerText m_text;
    mutable LineLayouts m_layouts{kLaidOutLines, kLaidOutCharacters};
    ViewUnderlay* m_underlay; // owned as a child
    LinePlace m_top;
    Offset m_anchor = 0;
    Offset m_position = 0;
    std::optional<qreal> m_keptX; // while moving up and down
    bool m_tabChangesFocus = false;
    bool m_cursorOn = false;
    QBasicTimer m_blink;
    QBasicTimer m_autoScroll;
    QBasicTimer m_tripleClick;
    QPoint m_tripleClickPoint;
    QPoint m_lastMousePoint;
    bool m_selectingByMouse = false;
    QString m_preedit;
    int m_preeditCursor = 0;
    int m_wheelDelta = 0; // what the wheel turned short of a notch
};
