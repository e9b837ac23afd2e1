// SPDX-License-Identifier: GPL-3.0-or-later
// The answer box's text, layout, painting and scrolling; what the user does with
// it is in AnswerEditInput.cpp.
#include "AnswerEdit.h"

#include "AccessibleAnswerEdit.h"

#include <QAccessible>
#include <QApplication>
#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QStyleHints>
#include <QTextDocument>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// What a plain text box gives each of its lines: a text document's own options,
// wrapped at word boundaries, or anywhere for a word longer than the line.
const QTextOption& boxTextOption() {
    static const QTextOption option = [] {
        QTextOption fromDocument = QTextDocument().defaultTextOption();
        fromDocument.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        return fromDocument;
    }();
    return option;
}

} // namespace

AnswerEdit::AnswerEdit(QWidget* parent)
    : QAbstractScrollArea(parent), m_underlay(new ViewUnderlay(*this)) {
    installAnswerEditAccessibility();
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_KeyCompression);
    setAttribute(Qt::WA_InputMethodEnabled);
    setInputMethodHints(Qt::ImhMultiLine);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setCursor(Qt::IBeamCursor);
    // The box shows no scroll bars; it scrolls by the keys, the wheel and the mouse.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

AnswerEdit::~AnswerEdit() = default;

void AnswerEdit::appendEntries(const std::vector<std::string>& chunks) {
    if (chunks.empty())
        return;
    const Offset end = m_text.size();
    const std::uint64_t lastLine = m_text.lineCount() - 1;
    for (const std::string& chunk : chunks)
        m_text.appendEntry(chunk);
    if (m_text.size() == end)
        return;
    // A caret at the end stays at the end, as in a text document.
    if (m_position == end)
        m_position = m_text.size();
    if (m_anchor == end)
        m_anchor = m_text.size();
    m_layouts.forget(lastLine);
    notifyInserted(end, m_text.size() - end);
    scrollToEnd();
    viewport()->update();
    emit entriesAppended();
}

void AnswerEdit::clear() {
    replaceRange(0, m_text.size(), QString());
}

QString AnswerEdit::toPlainText() const {
    return textRange(0, m_text.size());
}

QString AnswerEdit::textRange(Offset from, Offset count, QChar lineBreak) const {
    from = std::min(from, m_text.size());
    count = std::min(count, m_text.size() - from);
    QString text = QString::fromStdU16String(m_text.text(from, count));
    if (lineBreak != QChar('\n'))
        text.replace(QChar('\n'), lineBreak);
    return text;
}

QString AnswerEdit::selectedText() const {
    return textRange(selectionStart(), selectionEnd() - selectionStart());
}

void AnswerEdit::insertText(const QString& text) {
    const Offset from = selectionStart();
    replaceRange(from, selectionEnd() - from, text);
}

void AnswerEdit::replaceRange(Offset from, Offset count, const QString& text) {
    from = std::min(from, m_text.size());
    count = std::min(count, m_text.size() - from);
    const Offset before = m_text.size() - count;
    edit(from, count, text.toStdU16String());
    // Breaks typed as CR LF are one character here, so the inserted length is counted.
    const Offset inserted = m_text.size() - before;
    m_keptX.reset();
    moveCaret(from + inserted, false);
}

void AnswerEdit::edit(Offset from, Offset count, const std::u16string& text) {
    const std::uint64_t firstLine = m_text.lineAt(from);
    const std::uint64_t linesBefore = m_text.lineCount();
    const QString removed = count > 0 && QAccessible::isActive()
                                ? textRange(from, count, QChar::ParagraphSeparator)
                                : QString();
    if (count > 0)
        m_text.remove(from, count);
    const Offset sizeBeforeInsert = m_text.size();
    if (!text.empty())
        m_text.insert(from, text);
    const Offset inserted = m_text.size() - sizeBeforeInsert;
    // Offsets after the edit move with it.
    const auto moved = [&](Offset offset) {
        if (offset >= from + count)
            return offset - count + inserted;
        return std::min(offset, from);
    };
    m_anchor = moved(m_anchor);
    m_position = moved(m_position);
    afterEdit(firstLine, m_text.lineCount() != linesBefore);
    if (count > 0)
        notifyRemoved(from, removed);
    if (inserted > 0)
        notifyInserted(from, inserted);
}

void AnswerEdit::afterEdit(std::uint64_t firstLine, bool linesShifted) {
    if (linesShifted)
        m_layouts.forgetFrom(firstLine);
    else
        m_layouts.forget(firstLine);
    keepTopInText();
    viewport()->update();
}

void AnswerEdit::notifyInserted(Offset at, Offset count) const {
    // Building the event copies the text; nobody listens unless a screen reader runs.
    if (!QAccessible::isActive())
        return;
    QAccessibleTextInsertEvent event(const_cast<AnswerEdit*>(this), accessibleOffset(at),
                                     textRange(at, count, QChar::ParagraphSeparator));
    QAccessible::updateAccessibility(&event);
}

void AnswerEdit::notifyRemoved(Offset at, const QString& removed) const {
    if (!QAccessible::isActive())
        return;
    QAccessibleTextRemoveEvent event(const_cast<AnswerEdit*>(this), accessibleOffset(at), removed);
    QAccessible::updateAccessibility(&event);
}

QTextLayout& AnswerEdit::layoutOf(std::uint64_t line) const {
    if (QTextLayout* held = m_layouts.find(line))
        return *held;
    auto layout =
        std::make_unique<QTextLayout>(QString::fromStdU16String(m_text.lineText(line)), font());
    layout->setTextOption(boxTextOption());
    // Kept from the start: a layout made without it drops the glyphs it shaped when
    // it ends, and the paint that follows shapes the whole line again.
    layout->setCacheEnabled(true);
    if (!m_preedit.isEmpty() && line == m_text.lineAt(m_position))
        layout->setPreeditArea(static_cast<int>(m_position - m_text.lineStart(line)), m_preedit);
    // Lines stacked as a plain text box stacks them: the document margin left and
    // right, each line as high as its font with the leading, negative leading rounded.
    qreal width = viewport()->width();
    if (width <= 0)
        width = INT_MAX;
    width -= 2 * margin();
    qreal height = 0;
    layout->beginLayout();
    for (QTextLine textLine = layout->createLine(); textLine.isValid();
         textLine = layout->createLine()) {
        textLine.setLeadingIncluded(true);
        textLine.setLineWidth(width);
        textLine.setPosition(QPointF(margin(), height));
        height += textLine.height();
        if (textLine.leading() < 0)
            height += std::ceil(textLine.leading());
    }
    layout->endLayout();
    return m_layouts.add(line, std::move(layout));
}

qreal AnswerEdit::heightOf(std::uint64_t line) const {
    const qreal height = layoutOf(line).boundingRect().bottom();
    return line + 1 == m_text.lineCount() ? height + margin() : height;
}

int AnswerEdit::visualLinesOf(std::uint64_t line) const {
    return std::max(1, layoutOf(line).lineCount());
}

AnswerEdit::LinePlace AnswerEdit::placeOf(Offset offset) const {
    const std::uint64_t line = m_text.lineAt(offset);
    const QTextLayout& layout = layoutOf(line);
    const int inLine = static_cast<int>(offset - m_text.lineStart(line));
    return {line, std::max(0, layout.lineForTextPosition(inLine).lineNumber())};
}

qreal AnswerEdit::topOffset() const {
    if (m_top.visualLine > 0)
        return -layoutOf(m_top.line).lineAt(m_top.visualLine - 1).naturalTextRect().bottom();
    // Only the first line of all has the document's top margin above it.
    return m_top.line == 0 ? margin() : 0;
}

std::optional<AnswerEdit::LinePlace> AnswerEdit::nextPlace(LinePlace place) const {
    if (place.visualLine + 1 < visualLinesOf(place.line))
        return LinePlace{place.line, place.visualLine + 1};
    if (place.line + 1 < m_text.lineCount())
        return LinePlace{place.line + 1, 0};
    return std::nullopt;
}

std::optional<AnswerEdit::LinePlace> AnswerEdit::previousPlace(LinePlace place) const {
    if (place.visualLine > 0)
        return LinePlace{place.line, place.visualLine - 1};
    if (place.line > 0)
        return LinePlace{place.line - 1, visualLinesOf(place.line - 1) - 1};
    return std::nullopt;
}

AnswerEdit::LinePlace AnswerEdit::topShowing(LinePlace bottomLine, bool toEnd) const {
    // Walks up from the bottom only as far as the view reaches, as a plain text box
    // finds its last scroll position: the first visual line whose top lies within
    // the view's height of the bottom.
    const qreal visible = toEnd ? viewport()->height() - margin() - 1 : viewport()->height();
    qreal fromTop = 0; // from the top of `line` down to the bottom
    for (std::uint64_t line = bottomLine.line;; --line) {
        const bool isBottom = line == bottomLine.line;
        const QTextLayout& layout = layoutOf(line);
        fromTop += isBottom && !toEnd
                       ? layout.lineAt(bottomLine.visualLine).naturalTextRect().bottom()
                       : heightOf(line);
        if (fromTop > visible) {
            const int lines = isBottom ? bottomLine.visualLine + 1 : layoutOf(line).lineCount();
            const QTextLayout& walked = layoutOf(line);
            for (int visual = 0; visual < lines; ++visual) {
                if (walked.lineAt(visual).naturalTextRect().top() >= fromTop - visible)
                    return {line, visual};
            }
            // Not even one visual line fits: the bottom one is shown from its top.
            return isBottom ? bottomLine : LinePlace{line + 1, 0};
        }
        if (line == 0)
            return {0, 0};
    }
}

AnswerEdit::LinePlace AnswerEdit::maximumTop() const {
    const std::uint64_t last = m_text.lineCount() - 1;
    return topShowing({last, visualLinesOf(last) - 1}, true);
}

void AnswerEdit::keepTopInText() {
    // After an edit or a new width or font the top may name a line or a visual
    // line that is no more, or lie past the last scroll place.
    m_top.line = std::min(m_top.line, m_text.lineCount() - 1);
    m_top.visualLine = std::min(m_top.visualLine, visualLinesOf(m_top.line) - 1);
    setTop(std::min(m_top, maximumTop()));
}

void AnswerEdit::setTop(LinePlace top) {
    if (top == m_top)
        return;
    m_top = top;
    viewport()->update();
    updateMicroFocus();
}

void AnswerEdit::scrollToEnd() {
    if (!isVisible()) {
        // Not laid out at its real size yet: the last line on top, brought down
        // to the true end when the box is shown.
        const std::uint64_t last = m_text.lineCount() - 1;
        setTop({last, visualLinesOf(last) - 1});
        return;
    }
    setTop(maximumTop());
}

void AnswerEdit::scrollByLines(int lines) {
    LinePlace top = m_top;
    for (; lines > 0; --lines) {
        const auto next = nextPlace(top);
        if (!next)
            break;
        top = *next;
    }
    for (; lines < 0; ++lines) {
        const auto previous = previousPlace(top);
        if (!previous)
            break;
        top = *previous;
    }
    setTop(std::min(top, maximumTop()));
}

void AnswerEdit::ensureVisible(Offset offset) {
    const LinePlace place = placeOf(offset);
    if (place < m_top) {
        setTop(place);
        return;
    }
    const LinePlace lowest = topShowing(place, false);
    if (m_top < lowest)
        setTop(lowest);
}

std::pair<std::uint64_t, std::uint64_t> AnswerEdit::linesInView() const {
    std::uint64_t line = m_top.line;
    qreal y = topOffset();
    for (; line + 1 < m_text.lineCount(); ++line) {
        y += heightOf(line);
        if (y >= viewport()->height())
            break;
    }
    return {m_top.line, line};
}

std::optional<qreal> AnswerEdit::topInView(std::uint64_t line) const {
    const auto [first, last] = linesInView();
    if (line < first || line > last)
        return std::nullopt;
    qreal y = topOffset();
    for (std::uint64_t above = first; above < line; ++above)
        y += heightOf(above);
    return y;
}

QRectF AnswerEdit::drawnBetween(Offset offset, bool toNextCharacter) const {
    const std::uint64_t line = m_text.lineAt(offset);
    const std::optional<qreal> top = topInView(line);
    if (!top)
        return {};
    const QTextLayout& layout = layoutOf(line);
    const int inLine = static_cast<int>(offset - m_text.lineStart(line));
    const QTextLine textLine = layout.lineForTextPosition(inLine);
    if (!textLine.isValid())
        return {};
    const qreal left = textLine.cursorToX(inLine);
    // A break (or the caret) is a sliver as wide as the caret.
    const qreal right = toNextCharacter && inLine < textLine.textStart() + textLine.textLength()
                            ? textLine.cursorToX(inLine + 1)
                            : left + kCursorWidth;
    return QRectF(std::min(left, right), *top + textLine.y(),
                  std::max<qreal>(kCursorWidth, std::abs(right - left)), textLine.height());
}

QRect AnswerEdit::cursorRect(Offset offset) const {
    return drawnBetween(std::min(offset, m_text.size()), false).toAlignedRect();
}

QRect AnswerEdit::characterRect(Offset offset) const {
    if (offset >= m_text.size())
        return {};
    return drawnBetween(offset, true).toAlignedRect();
}

std::pair<AnswerEdit::Offset, AnswerEdit::Offset>
AnswerEdit::visualLineRange(LinePlace place) const {
    const QTextLayout& layout = layoutOf(place.line);
    const Offset start = m_text.lineStart(place.line);
    if (layout.lineCount() == 0)
        return {start, start + m_text.lineLength(place.line)};
    const QTextLine textLine = layout.lineAt(place.visualLine);
    const Offset from = start + static_cast<Offset>(textLine.textStart());
    return {from, std::min(from + static_cast<Offset>(textLine.textLength()),
                           start + m_text.lineLength(place.line))};
}

AnswerEdit::Offset AnswerEdit::offsetAt(QPoint viewportPoint) const {
    // A point outside the view counts as the nearest one on its edge.
    const qreal pointY = std::clamp(viewportPoint.y(), 0, std::max(0, viewport()->height() - 1));
    qreal y = topOffset();
    std::uint64_t line = m_top.line;
    for (; line + 1 < m_text.lineCount(); ++line) {
        const qreal height = heightOf(line);
        if (pointY < y + height)
            break;
        y += height;
    }
    const QTextLayout& layout = layoutOf(line);
    const int firstVisual = line == m_top.line ? m_top.visualLine : 0;
    int visual = firstVisual;
    while (visual + 1 < layout.lineCount() &&
           pointY - y >= layout.lineAt(visual).y() + layout.lineAt(visual).height())
        ++visual;
    if (layout.lineCount() == 0)
        return m_text.lineStart(line);
    const int inLine = layout.lineAt(visual).xToCursor(viewportPoint.x());
    return m_text.lineStart(line) + static_cast<Offset>(std::max(0, inLine));
}

void AnswerEdit::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    m_underlay->paintUnder(painter);
    const QRect view = viewport()->rect();
    QRect exposed = event->rect();
    // The right margin stays clear, as in a plain text box.
    exposed.setRight(
        std::min(exposed.right(), static_cast<int>(view.width() - margin() + kCursorWidth)));
    painter.setClipRect(exposed);
    painter.setPen(palette().text().color());

    const QPalette::ColorGroup group = hasFocus() ? QPalette::Active : QPalette::Inactive;
    QTextCharFormat selected;
    selected.setBackground(palette().brush(group, QPalette::Highlight));
    selected.setForeground(palette().brush(group, QPalette::HighlightedText));
    const bool caretShown = hasFocus() && m_cursorOn;

    QPointF offset(0, topOffset());
    for (std::uint64_t line = m_top.line; line < m_text.lineCount(); ++line) {
        const qreal height = heightOf(line);
        if (offset.y() + height >= exposed.top() && offset.y() <= exposed.bottom()) {
            const Offset start = m_text.lineStart(line);
            // The line's length with its break, as a text block counts it.
            const Offset length = m_text.lineLength(line) + 1;
            QList<QTextLayout::FormatRange> selections;
            if (hasSelection() && selectionStart() < start + length && selectionEnd() > start) {
                const qint64 from =
                    selectionStart() >= start ? static_cast<qint64>(selectionStart() - start) : -1;
                const qint64 to = static_cast<qint64>(std::min(selectionEnd() - start, length));
                selections.append({static_cast<int>(from), static_cast<int>(to - from), selected});
            }
            QTextLayout& layout = layoutOf(line);
            layout.draw(&painter, offset, selections, exposed);
            if (caretShown && m_position >= start && m_position < start + length) {
                int caret = static_cast<int>(m_position - start);
                if (!m_preedit.isEmpty())
                    caret = layout.preeditAreaPosition() + m_preeditCursor;
                layout.drawCursor(&painter, offset, caret, kCursorWidth);
            }
        }
        offset.ry() += height;
        if (offset.y() > view.height())
            break;
    }
}

void AnswerEdit::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    m_layouts.clear();
    keepTopInText();
    viewport()->update();
}

void AnswerEdit::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::ApplicationFontChange:
    case QEvent::StyleChange:
        m_layouts.clear();
        keepTopInText();
        viewport()->update();
        break;
    case QEvent::ActivationChange:
        if (!isActiveWindow())
            m_autoScroll.stop();
        break;
    default:
        break;
    }
}

void AnswerEdit::scrollContentsBy(int, int) {
    // No scroll bars: the view moves only through setTop.
}

void AnswerEdit::showEvent(QShowEvent* event) {
    QAbstractScrollArea::showEvent(event);
    keepTopInText();
}
