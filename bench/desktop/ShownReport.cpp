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
#include <utility>

#include <malloc.h>
#include <unistd.h>

namespace {

class PaintWatch : public QObject {
public:
    PaintWatch(QWidget& view, std::function<ShownCounts()> counts)
        : QObject(&view), m_counts(std::move(counts)) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        // m_inside lets the paint sent on below pass through this filter untouched instead of
        // coming back into it.
        if (event->type() != QEvent::Paint || m_inside)
            return false;
        // The paint first, so that the time is when it is done.
        m_inside = true;
        // Returning true afterwards stops Qt from delivering the same paint a second time.
        QCoreApplication::sendEvent(watched, event);
        m_inside = false;
        const ShownCounts counts = m_counts();
        // The counts are read after the paint, so they describe what was just drawn.
        std::printf("shown %lld %lld %lld\n", counts.characters, counts.lines, monotonicNs());
        std::fflush(stdout);
        return true;
    }

private:
    std::function<ShownCounts()> m_counts;
    bool m_inside = false;
};

} // namespace

void reportShownText(QWidget& view, const std::function<ShownCounts()>& counts) {
    // Parented to the view, the filter is deleted together with it.
    view.installEventFilter(new PaintWatch(view, counts));
    auto* commands = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, &view);
    QObject::connect(commands, &QSocketNotifier::activated, &view, [commands, counts] {
        char text[256];
        const ssize_t length = ::read(STDIN_FILENO, text, sizeof text);
        if (length <= 0) {
            // At end-of-file or on an error the notifier is switched off, so it does not keep
            // firing on a descriptor that stays readable.
            commands->setEnabled(false);
            return;
        }
        // Commands are short and come one at a time: each read holds whole lines.
        const QByteArray lines(text, static_cast<int>(length));
        // The trailing empty piece after the last '\n' matches no command and gives no output.
        for (const QByteArray& command : lines.split('\n')) {
            if (command == "count") {
                const ShownCounts held = counts();
                std::printf("holds %lld %lld\n", held.characters, held.lines);
            } else if (command == "heap") {
                const struct mallinfo2 info = mallinfo2();
                // Allocated arena bytes plus mmapped blocks.
                std::printf("heap %zu\n", info.uordblks + info.hblkhd);
            }
        }
        std::fflush(stdout);
    });
    // Asks for one repaint so that a first "shown" line comes out at once.
    view.update();
}

void reportShownText(QPlainTextEdit& box) {
    const QTextDocument& document = *box.document();
    // Every block holds one separator more than its text.
    reportShownText(*box.viewport(), [&document] {
        // For example, "ab" and "cd" on two lines make 2 blocks with characterCount 6, which gives
        // 4 characters.
        return ShownCounts{document.characterCount() - document.blockCount(),
                           document.blockCount()};
    });
}
