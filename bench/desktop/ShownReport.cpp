// SPDX-License-Identifier: GPL-3.0-or-later
#include "ShownReport.h"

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
    explicit PaintWatch(QPlainTextEdit& box) : QObject(&box), m_box(box) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint || m_inside)
            return false;
        // The paint first, so that the time is when it is done.
        m_inside = true;
        QCoreApplication::sendEvent(watched, event);
        m_inside = false;
        const QTextDocument& document = *m_box.document();
        // Every block holds one separator more than its text; the stream has no line ends.
        std::printf("shown %d %d %lld\n", document.characterCount() - document.blockCount(),
                    document.blockCount(), monotonicNs());
        std::fflush(stdout);
        return true;
    }

private:
    QPlainTextEdit& m_box;
    bool m_inside = false;
};

} // namespace

void reportShownText(QPlainTextEdit& box) {
    box.viewport()->installEventFilter(new PaintWatch(box));
    auto* commands = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, &box);
    QObject::connect(commands, &QSocketNotifier::activated, &box, [commands, &box] {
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
                const QTextDocument& document = *box.document();
                std::printf("holds %d %d\n", document.characterCount() - document.blockCount(),
                            document.blockCount());
            } else if (command == "heap") {
                const struct mallinfo2 info = mallinfo2();
                std::printf("heap %zu\n", info.uordblks + info.hblkhd);
            }
        }
        std::fflush(stdout);
    });
    box.viewport()->update();
}
