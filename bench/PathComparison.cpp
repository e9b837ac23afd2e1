// SPDX-License-Identifier: GPL-3.0-or-later
#include "PathComparison.h"

#include "AnswerBox.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPlainTextEdit>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// Time a thread has spent on a CPU, in seconds (0 once it has ended).
double threadCpuSeconds(int threadId) {
    // The first field of schedstat is the thread's time on a CPU in nanoseconds. A thread that has
    // ended has no file, so the read fails and 0 stays. For example, 2500000000 gives 2.5.
    std::ifstream schedstat("/proc/self/task/" + std::to_string(threadId) + "/schedstat");
    long long nanoseconds = 0;
    schedstat >> nanoseconds;
    return nanoseconds / 1e9;
}

double processCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // User plus system time of every thread; 3 s and 250000 µs give 3.25.
    const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

long long heapInUseBytes() {
    const struct mallinfo2 info = mallinfo2();
    // Bytes in use from arena allocations plus bytes in mmapped blocks; freed memory that malloc
    // keeps is not counted.
    return static_cast<long long>(info.uordblks) + static_cast<long long>(info.hblkhd);
}

// A thread that has ended adds 0, so a difference over a run can come out lower than the CPU time
// it really used.
double sumCpu(const std::vector<int>& threads) {
    double seconds = 0;
    for (const int id : threads)
        seconds += threadCpuSeconds(id);
    return seconds;
}

double megabytes(long long bytes) {
    // 1 << 20 is 1048576, so 3145728 bytes give 3.0.
    return bytes / double(1 << 20);
}

} // namespace

const char* pathName(ReceivePath path) {
    return path == ReceivePath::OneInsertPerChunk ? "one insert per chunk" : "batched per frame";
}

// Times what the UI thread does, by kind of event: each event of a kind it
// watches is delivered from inside the filter, between two clock readings.
struct PathBench::Probe : QObject {
    UiTime time;
    // The form; a queued call delivered to it counts as the watch thread's hand-over.
    const QObject* window = nullptr; // the watch thread's tasks are queued calls on it
    // The run's own ticker, whose timer events are not counted as inserts.
    const QObject* ignoredTimer = nullptr;
    // True while an event is being delivered from inside the filter, so the nested sendEvent and
    // anything it dispatches pass untimed instead of being counted twice.
    bool inside = false;

    bool eventFilter(QObject* receiver, QEvent* event) override {
        if (inside)
            return false;
        double* bucket = nullptr;
        switch (event->type()) {
        case QEvent::MetaCall:
            bucket = receiver == window ? &time.handOverMs : &time.queuedCallsMs;
            break;
        case QEvent::Timer:
            // Any timer event other than the ticker's is counted as a frame insert.
            bucket = receiver == ignoredTimer ? nullptr : &time.frameInsertMs;
            break;
        case QEvent::UpdateRequest:
        case QEvent::Paint:
            bucket = &time.paintMs;
            break;
        default:
            break;
        }
        if (bucket == nullptr)
            return false;
        inside = true;
        QElapsedTimer clock;
        clock.start();
        // sendEvent runs the filters again; the inside flag lets that second pass through, and
        // returning true stops Qt from delivering the event a second time.
        QCoreApplication::sendEvent(receiver, event);
        *bucket += clock.nsecsElapsed() / 1e6;
        inside = false;
        return true;
    }
};

PathBench::PathBench(ConnectedForm& session)
    : m_session(session), m_programHandler(session.form().ComPort1.onRxChar),
      m_probe(std::make_unique<Probe>()) {
    m_probe->window = &session.form();
    // On the application, the filter sees every event delivered on the UI thread.
    QCoreApplication::instance()->installEventFilter(m_probe.get());
}

PathBench::~PathBench() {
    m_session.form().ComPort1.onRxChar = m_programHandler;
}

void PathBench::use(ReceivePath path) {
    QPlainTextEdit& memo = m_session.memo();
    TComPort& port = m_session.form().ComPort1;
    if (path == ReceivePath::OneInsertPerChunk) {
        memo.setUndoRedoEnabled(true);
        // Each chunk becomes a new block through appendPlainText, with undo on so that each append
        // is an undo step.
        port.onRxChar = [&memo, &port](int count) {
            memo.appendPlainText(QString::fromStdU16String(port.readStr(count)));
        };
    } else {
        memo.setUndoRedoEnabled(false);
        port.onRxChar = m_programHandler;
    }
}

ReceiveRun PathBench::run(ReceivePath path, const std::function<void()>& start,
                          const std::function<bool()>& finished, std::chrono::seconds timeout) {
    QPlainTextEdit& memo = m_session.memo();
    use(path);
    memo.clear();
    // The clear's own layout and repaint happen here, before any clock starts.
    QCoreApplication::processEvents();

    ReceiveRun run;
    run.path = path;
    TComPort& port = m_session.form().ComPort1;
    const std::function<void(int)> handler = port.onRxChar;
    // Wraps whichever handler use() set, to count chunks and time the handler. It runs inside the
    // hand-over's queued call, where inside is already true, so the earlier value is restored
    // afterwards.
    port.onRxChar = [&](int count) {
        ++run.chunks;
        const bool wasInside = m_probe->inside;
        m_probe->inside = true; // timed here, inside the hand-over's task
        QElapsedTimer clock;
        clock.start();
        handler(count);
        m_probe->time.handlerMs += clock.nsecsElapsed() / 1e6;
        m_probe->inside = wasInside;
    };

    QEventLoop loop;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    // A precise 10 ms tick; a longer gap between ticks shows how long the UI thread was held up. A
    // gap of 35 ms means the loop stalled about 25 ms past a tick.
    ticker.setInterval(10);
    m_probe->ignoredTimer = &ticker;
    m_probe->time = {};
    QElapsedTimer clock;
    // It starts at 0 and the clock starts just before the ticker, so the first gap is measured
    // from the start of the run.
    qint64 lastTickNs = 0;
    QObject::connect(&ticker, &QTimer::timeout, &loop, [&] {
        const qint64 now = clock.nsecsElapsed();
        run.longestTickGapMs = std::max(run.longestTickGapMs, (now - lastTickNs) / 1e6);
        lastTickNs = now;
        // Checked only on a tick, so a run ends up to about one tick late. A timeout of 30 s
        // compares against 30000000000 ns.
        if (finished() || now > std::chrono::nanoseconds(timeout).count())
            loop.quit();
    });

    const long long heapBefore = heapInUseBytes();
    // The UI thread is the main thread, whose kernel id equals the process id.
    const double uiBefore = threadCpuSeconds(static_cast<int>(getpid()));
    const double linkBefore = sumCpu(m_session.linkThreads());
    const double processBefore = processCpuSeconds();
    clock.start();
    ticker.start();
    // Called after the clock and ticker start, so the first bytes fall inside the measurement.
    start();
    loop.exec();
    run.seconds = clock.nsecsElapsed() / 1e9;
    // False when the loop ended on the timeout instead.
    run.complete = finished();
    run.uiCpuSeconds = threadCpuSeconds(static_cast<int>(getpid())) - uiBefore;
    run.linkCpuSeconds = sumCpu(m_session.linkThreads()) - linkBefore;
    run.processCpuSeconds = processCpuSeconds() - processBefore;
    run.heapGrowthBytes = heapInUseBytes() - heapBefore;
    run.characters = shownCharacters(*memo.document());
    run.lines = memo.document()->blockCount();
    run.ui = m_probe->time;
    // The handler's time was also counted in the hand-over's queued call, so it is taken out here.
    // For example, 120 ms of hand-over with 90 ms of handler leaves 30 ms.
    run.ui.handOverMs -= run.ui.handlerMs;
    m_probe->ignoredTimer = nullptr;
    // Puts back the handler use() chose, dropping the counting wrapper that refers to this
    // function's locals.
    port.onRxChar = handler;
    return run;
}

double PathBench::replyLatency() {
    QPlainTextEdit& memo = m_session.memo();
    // A lone reply: the box has been quiet for longer than a frame.
    QEventLoop pause;
    // Waiting two frames lets any earlier reply's frame be flushed first, so this reply arrives to
    // a quiet box.
    QTimer::singleShot(2 * AnswerBox::kFrameMs, &pause, &QEventLoop::quit);
    pause.exec();

    const long long before = shownCharacters(*memo.document());
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    // contentsChanged can fire without new characters, so the loop quits only once the count has
    // grown.
    QObject::connect(memo.document(), &QTextDocument::contentsChanged, &loop, [&] {
        if (shownCharacters(*memo.document()) > before)
            loop.quit();
    });
    QElapsedTimer clock;
    clock.start();
    // If the count never grows within 5 s, the deadline ends the loop and the result is -1.
    deadline.start(5000);
    m_session.module().send("OK");
    loop.exec();
    // Nanoseconds divided by 1e3 give microseconds.
    return shownCharacters(*memo.document()) > before ? clock.nsecsElapsed() / 1e3 : -1;
}

PathBench::Latencies PathBench::replyLatencies(int repliesPerPath) {
    // Cleared once only; replies pile up in the box over all turns.
    m_session.memo().clear();
    Latencies latencies;
    for (int i = 0; i < repliesPerPath; ++i) {
        for (const ReceivePath path : {ReceivePath::OneInsertPerChunk, ReceivePath::FrameBatched}) {
            use(path);
            const double micros = replyLatency();
            if (micros >= 0)
                (path == ReceivePath::OneInsertPerChunk ? latencies.before : latencies.after)
                    .push_back(micros);
        }
    }
    // Sorted so that printLatencies can read percentiles by index and the maximum as the last
    // value.
    std::sort(latencies.before.begin(), latencies.before.end());
    std::sort(latencies.after.begin(), latencies.after.end());
    return latencies;
}

namespace {

void row(const char* label, double before, double after, const char* unit, bool ratio = true) {
    std::printf("  %-34s %12.3f %12.3f  %-10s", label, before, after, unit);
    // The ratio is printed only when the after value is positive; above 1 means the per-chunk path
    // cost more.
    if (ratio && after > 0)
        std::printf("  %5.2fx", before / after);
    std::printf("\n");
}

double perMb(double value, const ReceiveRun& run) {
    // Per megabyte shown: 2 s over 4 MB gives 0.5 s/MB. With no characters, 0 is returned.
    return run.characters > 0 ? value / megabytes(run.characters) : 0;
}

double perChunkUs(double seconds, const ReceiveRun& run) {
    // 0.05 s over 1000 chunks gives 50 µs.
    return run.chunks > 0 ? seconds * 1e6 / run.chunks : 0;
}

} // namespace

void printComparison(const char* title, const ReceiveRun& before, const ReceiveRun& after) {
    std::printf("\n%s\n  %-34s %12s %12s  %-10s  %s\n", title, "", "per chunk", "per frame", "",
                "before/after");
    for (const ReceiveRun* run : {&before, &after}) {
        if (!run->complete)
            std::printf("  [%s: timed out before everything arrived]\n", pathName(run->path));
    }
    row("characters shown", before.characters, after.characters, "", false);
    row("receive events (chunks)", before.chunks, after.chunks, "", false);
    // Raising the chunk count to at least 1 keeps a run with no chunks from dividing by zero.
    row("bytes per chunk", before.characters / double(std::max(before.chunks, 1)),
        after.characters / double(std::max(after.chunks, 1)), "B", false);
    row("throughput", megabytes(before.characters) / before.seconds,
        megabytes(after.characters) / after.seconds, "MB/s", false);
    row("CPU, UI + watch thread", perMb(before.uiCpuSeconds + before.linkCpuSeconds, before),
        perMb(after.uiCpuSeconds + after.linkCpuSeconds, after), "s/MB");
    row("CPU, whole process (with module)", perMb(before.processCpuSeconds, before),
        perMb(after.processCpuSeconds, after), "s/MB");
    row("CPU per chunk, UI thread", perChunkUs(before.uiCpuSeconds, before),
        perChunkUs(after.uiCpuSeconds, after), "us");
    row("CPU per chunk, watch thread", perChunkUs(before.linkCpuSeconds, before),
        perChunkUs(after.linkCpuSeconds, after), "us");
    // The member pointer picks one UiTime field. Dividing ms by 1e3 gives the seconds that
    // perChunkUs takes, so 40 ms over 2000 chunks gives 20 µs.
    const auto uiRow = [&](const char* label, double UiTime::*part) {
        row(label, perChunkUs(before.ui.*part / 1e3, before),
            perChunkUs(after.ui.*part / 1e3, after), "us");
    };
    uiRow("UI wall time per chunk: hand-over", &UiTime::handOverMs);
    uiRow("  Qt's own queued calls", &UiTime::queuedCallsMs);
    uiRow("  read + append (handler)", &UiTime::handlerMs);
    uiRow("  insert at a frame's end", &UiTime::frameInsertMs);
    uiRow("  repaint (with its layout)", &UiTime::paintMs);
    row("heap growth", perMb(megabytes(before.heapGrowthBytes), before),
        perMb(megabytes(after.heapGrowthBytes), after), "MB/MB");
    row("heap per line", before.heapGrowthBytes / double(std::max(before.lines, 1)),
        after.heapGrowthBytes / double(std::max(after.lines, 1)), "B");
    row("longest gap between 10 ms ticks", before.longestTickGapMs, after.longestTickGapMs, "ms");
}

void printLatencies(const PathBench::Latencies& latencies) {
    const auto at = [](const std::vector<double>& micros, double q) {
        // The index q times the size is rounded down and clamped to the last element. With 10
        // values, q 0.99 gives index 9 and q 0.5 gives index 5, the upper middle value. An empty
        // list gives 0.
        return micros.empty() ? 0.0
                              : micros[std::min(micros.size() - 1, std::size_t(q * micros.size()))];
    };
    const std::vector<double>& before = latencies.before;
    const std::vector<double>& after = latencies.after;
    std::printf("\nlone short replies (\"OK\" after a quiet spell, the paths taking turns),\n"
                "module write to line in box\n");
    std::printf("  %-34s %12s %12s\n", "", "per chunk", "per frame");
    // The counts are passed as doubles, and no ratio is printed.
    row("replies arrived", before.size(), after.size(), "", false);
    row("median", at(before, 0.5), at(after, 0.5), "us");
    row("p90", at(before, 0.9), at(after, 0.9), "us");
    row("p99", at(before, 0.99), at(after, 0.99), "us");
    row("max", before.empty() ? 0 : before.back(), after.empty() ? 0 : after.back(), "us");
}
