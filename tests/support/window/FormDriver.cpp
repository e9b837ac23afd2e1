// SPDX-License-Identifier: GPL-3.0-or-later
#include "FormDriver.h"

#include <QAbstractItemView>
#include <QTest>

#include <stdexcept>

void click(QPushButton* button) {
    QTest::mouseClick(button, Qt::LeftButton);
}

// Throws before opening anything when no entry matches the text exactly. Otherwise it opens the
// real list, waits until it is on screen, scrolls the entry into view and moves to its centre
// before clicking. The list closing is taken as the sign that the choice was made.
void choose(QComboBox* combo, const QString& text) {
    const int index = combo->findText(text, Qt::MatchExactly);
    if (index < 0)
        throw std::runtime_error("no entry " + text.toStdString());
    combo->showPopup();
    QAbstractItemView* view = combo->view();
    if (!QTest::qWaitForWindowExposed(view->window()))
        throw std::runtime_error("the drop-down list did not open");
    // The row is looked up in the combo's model column, because that column is the one whose text
    // findText matched.
    const QModelIndex item = view->model()->index(index, combo->modelColumn());
    view->scrollTo(item);
    const QPoint centre = view->visualRect(item).center();
    QTest::mouseMove(view->viewport(), centre);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, centre);
    if (!waitUntil([view] { return !view->isVisible(); }))
        throw std::runtime_error("the drop-down list did not close");
}

QStringList memoLines(TForm1& form) {
    QStringList lines;
    // Throws std::runtime_error through component when there is no Memo1 widget.
    const AnswerText& text = component<AnswerEdit>(form, "Memo1")->text();
    for (std::uint64_t line = 0; line < text.lineCount(); ++line)
        lines << QString::fromStdU16String(text.lineText(line));
    return lines;
}

bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    // Cut to int milliseconds, as qWaitFor takes them; the result is whether the condition held
    // before the time-out.
    return QTest::qWaitFor(condition, static_cast<int>(timeout.count()));
}

void settle() {
    // A fixed 200 ms of event processing.
    QTest::qWait(200);
}

void showWindow(TForm1& form) {
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        throw std::runtime_error("the window was not shown");
}

void choosePort(TForm1& form, const std::string& portName) {
    choose(component<QComboBox>(form, "ComComboBox1"), QString::fromStdString(portName));
}

void connectTo(TForm1& form, VirtualModule& module) {
    QPushButton* connectButton = button(form, "Button1");
    click(connectButton);
    // The probe has 5 s to arrive. The button label is read once, straight after, with no further
    // waiting.
    if (!module.waitForReceived("AT", std::chrono::seconds(5)))
        throw std::runtime_error("the module did not receive the probe");
    if (connectButton->text() != "Disconnect")
        throw std::runtime_error("the button reads " + connectButton->text().toStdString());
}

long long shownCharacters(const AnswerText& text) {
    // One line break is counted between each pair of lines. For example, lines "ab", "cd" and "e"
    // give a size of 7, and 7 - (3 - 1) = 5 characters.
    return static_cast<long long>(text.size() - (text.lineCount() - 1));
}
