// SPDX-License-Identifier: GPL-3.0-or-later
#include "ShownReport.h"

#include "AnswerEdit.h"
#include "MonotonicClock.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QPlainTextEdit>
#include <QSocketNotifier>
#include <QTextDocument>

#include <cstdio>

#include <malloc.h>
#include <unistd.h>

namespace {

class PaintWatch : public QObject {
public:
    PaintWatch(QAbstractScrollArea& box, std::function<HeldText()> held)
        : QObject(&box), m_held(std::move(held)) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint || m_inside)
            return false;
        // The paint first, so that the time is when it is done.
        m_inside = true;
        QCoreApplication::sendEvent(watched, event);
        m_inside = false;
        const auto [characters, lines] = m_held();
        std::printf("shown %lld %lld %lld\n", characters, lines, monotonicNs());
        std::fflush(stdout);
        return true;
    }

private:
    std::function<HeldText()> m_held;
    bool m_inside = false;
};

} // namespace

void reportShownText(QPlainTextEdit& box) {
    const QTextDocument& document = *box.document();
    // Every block holds one separator more than its text; the stream has no line ends.
    reportShownText(box, [&document] {
        return HeldText{document.characterCount() - document.blockCount(), document.blockCount()};
    });
}

void reportShownText(AnswerEdit& box) {
    const AnswerText& text = box.text();
    reportShownText(box, [&text] {
        const auto lines = static_cast<long long>(text.lineCount());
        return HeldText{static_cast<long long>(text.size()) - (lines - 1), lines};
    });
}

void reportShownText(QAbstractScrollArea& box, std::function<HeldText()> held) {
    box.viewport()->installEventFilter(new PaintWatch(box, held));
    auto* commands = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, &box);
    QObject::connect(commands, &QSocketNotifier::activated, &box, [commands, held] {
        char text[256];
        const ssize_t length = ::read(STDIN_FILENO, text, sizeof text);
        if (length <= 0) {
            commands->setEnabled(false);
            return;
        }
        // Commands are short and come one at a time: each read holds whole lines.
        const QByteArray lines(text, static_cast<int>(length));
        for (const QByteArray& command : lines.split('\n')) {
            if (command == "count") {
                const auto [characters, lines] = held();
                std::printf("holds %lld %lld\n", characters, lines);
            } else if (command == "heap") {
                const struct mallinfo2 info = mallinfo2();
                std::printf("heap %zu\n", info.uordblks + info.hblkhd);
            }
        }
        std::fflush(stdout);
    });
    box.viewport()->update();
}
