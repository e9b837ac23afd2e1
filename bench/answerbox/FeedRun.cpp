// SPDX-License-Identifier: GPL-3.0-or-later
#include "FeedRun.h"

#include "BenchedBox.h"
#include "ProcessFigures.h"
#include "ProgramFonts.h"
#include "StreamPattern.h"
#include "TStyleManager.h"

#include <QApplication>
#include <QEvent>
#include <QGroupBox>
#include <QStringList>
#include <QWidget>

#include <cstdio>
#include <stdexcept>
#include <string>

namespace {

// Counts the paints of a widget and its children.
class PaintCount : public QObject {
public:
    // Filters the widget and the children it has at this point. Paint events are counted, and the
    // filter returns false, so they are still delivered.
    explicit PaintCount(QWidget& widget) {
        widget.installEventFilter(this);
        for (QWidget* child : widget.findChildren<QWidget*>())
            child->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
    long long paints = 0;
};

// The stream cut into chunks, continuing the pattern from chunk to chunk.
class ChunkSource {
public:
    explicit ChunkSource(std::size_t chunkBytes) : m_chunkBytes(chunkBytes) {
        // The buffer holds at least one chunk plus one pattern, so a chunk starting at any offset
        // below the pattern's length fits whole.
        while (m_pattern.size() < chunkBytes + kStreamPattern.size())
            m_pattern += kStreamPattern;
    }
    std::string next() {
        // Each chunk starts where the previous one ended within the pattern. With a 50-byte
        // pattern and 110-byte chunks, the second chunk would start at 110 mod 50 = 10.
        const std::size_t start = m_fed % kStreamPattern.size();
        m_fed += m_chunkBytes;
        return m_pattern.substr(start, m_chunkBytes);
    }
    std::size_t fed() const { return m_fed; }

private:
    std::size_t m_chunkBytes;
    std::string m_pattern;
    std::size_t m_fed = 0;
};

// Three passes let events posted while handling earlier ones, such as layout and then paint, run
// as well.
void settle() {
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

} // namespace

int runFeed(int argc, char** argv, const FeedPlan& plan) {
    // The platform must be set before QApplication is made, since it is chosen at construction.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QApplication::setAttribute(Qt::AA_UseStyleSheetPropagationInWidgetStyles); // as the program
    // The box as the program shows it: in its group box, in the window's font and
    // style (whose boxes let the group box show through their view).
    if (!TStyleManager::TrySetStyle(QStringLiteral("Cobalt XEMedia"), false))
        throw std::runtime_error("the program's style is not linked in");
    QWidget window;
    // The window, group box and box geometry give the box a width of 347, which printWidthChange's
    // label relies on.
    window.setFixedSize(368, 280);
    QFont font = window.font();
    font.setFamily(windowFontFamily());
    window.setFont(font);
    QGroupBox group(QStringLiteral("Bluetooth answer"), &window);
    group.setGeometry(8, 122, 353, 119);
    const std::unique_ptr<BenchedBox> box = makeBenchedBox(plan.box);
    QWidget* widget = box->widget();
    if (widget) {
        widget->setParent(&group);
        widget->setGeometry(4, 18, 347, 91);
    }
    window.show();
    settle();
    // A box without a widget counts the window's paints instead.
    PaintCount paints(widget ? *widget : window);
    // From the empty box in view on: what the text costs, not the window.
    const ProcessFigures start = ProcessFigures::now();

    ChunkSource source(plan.chunkBytes);
    std::vector<std::string> frame;
    for (const std::size_t mark : plan.megabyteMarks) {
        // Marks are used in order and the source keeps counting, so a later mark continues the
        // same stream. Whole frames can overshoot a mark: 10 MB of 4 KB chunks takes 103 frames of
        // 102400 bytes, 10547200 bytes in all.
        while (source.fed() < (mark << 20)) {
            frame.clear();
            for (std::size_t i = 0; i < plan.chunksPerFrame; ++i)
                frame.push_back(source.next());
            box->appendEntries(frame);
            // One processEvents per frame gives one insert and one paint each, as the receive side
            // batches.
            QApplication::processEvents();
        }
        settle();
        const ProcessFigures now = ProcessFigures::now();
        // The seven words of this line are the ones feed parses into a Mark.
        std::printf("mark %zu %lld %lld %.4f %llu %lld\n", mark,
                    static_cast<long long>(now.heapBytes - start.heapBytes),
                    static_cast<long long>(now.residentBytes - start.residentBytes),
                    now.cpuSeconds - start.cpuSeconds,
                    static_cast<unsigned long long>(box->charactersHeld()), paints.paints);
        std::fflush(stdout);
    }
    // Skipped when there is no widget, so the parent sees no width line and prints "(no widget)".
    if (plan.widthChange && widget) {
        const ProcessFigures before = ProcessFigures::now();
        const long long paintsBefore = paints.paints;
        const double began = wallSeconds();
        // Narrows the box by 60 pixels. The time below covers only the single pass that lays it
        // out and paints it.
        widget->resize(widget->width() - 60, widget->height());
        QApplication::processEvents(); // the new width laid out and painted
        const double took = wallSeconds() - began;
        settle();
        const ProcessFigures after = ProcessFigures::now();
        std::printf("width %.3f %lld %lld\n", took * 1e3,
                    static_cast<long long>(after.heapBytes - before.heapBytes),
                    paints.paints - paintsBefore);
        std::fflush(stdout);
    }
    if (plan.typing) {
        // Each character typed and then painted, as a user sees it.
        constexpr int kCharacters = 200;
        const double began = wallSeconds();
        for (int i = 0; i < kCharacters; ++i) {
            box->typeAtEnd(QStringLiteral("x"));
            QApplication::processEvents();
        }
        std::printf("typing %.4f\n", (wallSeconds() - began) * 1e3 / kCharacters);
        std::fflush(stdout);
    }
    return 0;
}

QStringList feedArguments(const FeedPlan& plan) {
    QStringList marks;
    for (const std::size_t mark : plan.megabyteMarks)
        marks << QString::number(mark);
    // The last argument carries one mode; when both flags are set, width wins.
    return {QStringLiteral("--feed"),
            plan.box,
            QString::number(plan.chunkBytes),
            QString::number(plan.chunksPerFrame),
            marks.join(u','),
            plan.widthChange ? QStringLiteral("width")
            : plan.typing    ? QStringLiteral("typing")
                             : QStringLiteral("-")};
}

FeedPlan feedPlanFrom(const QStringList& arguments) {
    // feedArguments produces exactly six arguments, with --feed first.
    if (arguments.size() != 6 || arguments[0] != QLatin1String("--feed"))
        throw std::invalid_argument(
            "usage: --feed BOX CHUNK_BYTES CHUNKS_PER_FRAME MB[,MB] width|typing|-");
    FeedPlan plan;
    plan.box = arguments[1];
    plan.chunkBytes = arguments[2].toULongLong();
    plan.chunksPerFrame = arguments[3].toULongLong();
    for (const QString& mark : arguments[4].split(u','))
        plan.megabyteMarks.push_back(mark.toULongLong());
    plan.widthChange = arguments[5] == QLatin1String("width");
    plan.typing = arguments[5] == QLatin1String("typing");
    // With zero bytes per chunk or zero chunks per frame, source.fed() would never reach a mark
    // and runFeed would loop forever.
    if (plan.chunkBytes == 0 || plan.chunksPerFrame == 0)
        throw std::invalid_argument("chunks of no bytes, or frames of no chunks");
    return plan;
}
