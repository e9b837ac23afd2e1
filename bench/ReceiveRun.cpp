// SPDX-License-Identifier: GPL-3.0-or-later
#include "ReceiveRun.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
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
    // Reads the first number in the thread's schedstat file, its time on a CPU in nanoseconds.
    // When the thread has ended the file does not open, extraction fails and the 0 above is
    // returned.
    std::ifstream schedstat("/proc/self/task/" + std::to_string(threadId) + "/schedstat");
    long long nanoseconds = 0;
    schedstat >> nanoseconds;
    return nanoseconds / 1e9;
}

// Adds user and system time of every thread of the process so far. For example, 2 s plus 500000 µs
// of user time and 0.25 s of system time give 2.75.
double processCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Adds glibc's bytes in allocated chunks to the bytes in blocks it mapped separately, so both
// small and large allocations count.
long long heapInUseBytes() {
    const struct mallinfo2 info = mallinfo2();
    return static_cast<long long>(info.uordblks) + static_cast<long long>(info.hblkhd);
}

// A thread that has ended adds 0 here, so a link thread's figure stays comparable only while it
// lives through the whole run.
double sumCpu(const std::vector<int>& threads) {
    double seconds = 0;
    for (const int id : threads)
        seconds += threadCpuSeconds(id);
    return seconds;
}

double megabytes(long long bytes) {
    return bytes / double(1 << 20);
}

} // namespace

// Times what the UI thread does, by kind of event: each event of a kind it
// watches is delivered from inside the filter, between two clock readings.
struct ReceiveBench::Probe : QObject {
    UiTime time;
    const QObject* window = nullptr; // the watch thread's tasks are queued calls on it
    const QObject* ignoredTimer = nullptr;
    bool inside = false;

    // Installed on the application, this filter sees each event for the UI thread's objects before
    // delivery. To time an event, it delivers the event itself with sendEvent and returns true, so
    // Qt does not deliver it again. That sendEvent passes through this filter once more; `inside`
    // makes the nested pass return false, so the event is delivered normally. Events sent from
    // within are left untimed, and their time stays in the outer bucket.
    bool eventFilter(QObject* receiver, QEvent* event) override {
        if (inside)
            return false;
        double* bucket = nullptr;
        switch (event->type()) {
        case QEvent::MetaCall:
            // A queued call aimed at the form is the watch thread's hand-over task. Every other
            // queued call goes to Qt's own bucket.
            bucket = receiver == window ? &time.handOverMs : &time.queuedCallsMs;
            break;
        case QEvent::Timer:
            // Each timer except the bench's own 10 ms ticker counts as a frame's insert.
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
        QCoreApplication::sendEvent(receiver, event);
        *bucket += clock.nsecsElapsed() / 1e6;
        inside = false;
        return true;
    }
};

ReceiveBench::ReceiveBench(ConnectedForm& session)
    : m_session(session), m_probe(std::make_unique<Probe>()) {
    // With the form recorded, the filter can tell the hand-over's queued calls from Qt's other
    // ones.
    m_probe->window = &session.form();
    QCoreApplication::instance()->installEventFilter(m_probe.get());
}

ReceiveBench::~ReceiveBench() = default;

ReceiveRun ReceiveBench::run(const std::function<void()>& start,
                             const std::function<bool()>& finished, std::chrono::seconds timeout) {
    AnswerEdit& memo = m_session.memo();
    // Clearing, then processing the events the clear posted, keeps its repaint out of the run's
    // figures.
    memo.clear();
    QCoreApplication::processEvents();

    ReceiveRun run;
    TComPort& port = m_session.form().ComPort1;
    // The port's handler is copied so the wrapper can call it and the end of run can put it back.
    // The wrapper captures this copy and `run` by reference, so it must not outlive this call.
    const std::function<void(int)> handler = port.onRxChar;
    port.onRxChar = [&](int count) {
        ++run.chunks;
        // The flag is saved and restored because the handler runs inside the hand-over, which the
        // filter is already timing. Setting it keeps events sent synchronously during the handler
        // in handlerMs rather than in other buckets.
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
    ticker.setInterval(10);
    // Keeps the ticker's own timer events out of frameInsertMs.
    m_probe->ignoredTimer = &ticker;
    m_probe->time = {};
    QElapsedTimer clock;
    qint64 lastTickNs = 0;
    // `finished` is checked only on ticks, so run.seconds can exceed the real finish by about one
    // 10 ms interval. lastTickNs starts at 0, so the first gap is measured from the clock's start.
    QObject::connect(&ticker, &QTimer::timeout, &loop, [&] {
        const qint64 now = clock.nsecsElapsed();
        run.longestTickGapMs = std::max(run.longestTickGapMs, (now - lastTickNs) / 1e6);
        lastTickNs = now;
        // The timeout in nanoseconds: 120 s gives 120000000000.
        if (finished() || now > std::chrono::nanoseconds(timeout).count())
            loop.quit();
    });

    const long long heapBefore = heapInUseBytes();
    // On Linux the main thread's id equals the process id, so this reads the UI thread.
    const double uiBefore = threadCpuSeconds(static_cast<int>(getpid()));
    const double linkBefore = sumCpu(m_session.linkThreads());
    const double processBefore = processCpuSeconds();
    clock.start();
    ticker.start();
    start();
    loop.exec();
    run.seconds = clock.nsecsElapsed() / 1e9;
    run.complete = finished();
    run.uiCpuSeconds = threadCpuSeconds(static_cast<int>(getpid())) - uiBefore;
    run.linkCpuSeconds = sumCpu(m_session.linkThreads()) - linkBefore;
    run.processCpuSeconds = processCpuSeconds() - processBefore;
    run.heapGrowthBytes = heapInUseBytes() - heapBefore;
    run.characters = shownCharacters(memo.text());
    run.lines = static_cast<int>(memo.text().lineCount());
    run.ui = m_probe->time;
    // The handler runs within the hand-over's queued call, so its time is in both buckets. For
    // example, 12 ms of hand-overs with 9 ms of handler leave 3 ms.
    run.ui.handOverMs -= run.ui.handlerMs;
    m_probe->ignoredTimer = nullptr;
    // Restored before returning, since the wrapper refers to locals of this call.
    port.onRxChar = handler;
    return run;
}

namespace {

void row(const char* label, double value, const char* unit) {
    std::printf("  %-34s %12.3f  %s\n", label, value, unit);
}

double perMb(double value, const ReceiveRun& run) {
    // Divides by the MB shown, and gives 0 when nothing was shown.
    return run.characters > 0 ? value / megabytes(run.characters) : 0;
}

double perChunkUs(double seconds, const ReceiveRun& run) {
    // For example, 0.5 s over 1000 chunks gives 500 µs per chunk.
    return run.chunks > 0 ? seconds * 1e6 / run.chunks : 0;
}

} // namespace

void printRun(const char* title, const ReceiveRun& run) {
    std::printf("\n%s\n", title);
    if (!run.complete)
        std::printf("  [timed out before everything arrived]\n");
    row("characters shown", run.characters, "");
    row("receive events (chunks)", run.chunks, "");
    // The max with 1 avoids dividing by zero when no receive event came.
    row("bytes per chunk", run.characters / double(std::max(run.chunks, 1)), "B");
    row("throughput", megabytes(run.characters) / run.seconds, "MB/s");
    row("CPU, UI + watch thread", perMb(run.uiCpuSeconds + run.linkCpuSeconds, run), "s/MB");
    row("CPU, whole process (with module)", perMb(run.processCpuSeconds, run), "s/MB");
    row("CPU per chunk, UI thread", perChunkUs(run.uiCpuSeconds, run), "us");
    row("CPU per chunk, watch thread", perChunkUs(run.linkCpuSeconds, run), "us");
    // `part` selects a UiTime field. Its milliseconds divided by 1e3 give seconds, which
    // perChunkUs turns into µs per chunk.
    const auto uiRow = [&](const char* label, double UiTime::*part) {
        row(label, perChunkUs(run.ui.*part / 1e3, run), "us");
    };
    uiRow("UI wall time per chunk: hand-over", &UiTime::handOverMs);
    uiRow("  Qt's own queued calls", &UiTime::queuedCallsMs);
    uiRow("  read + append (handler)", &UiTime::handlerMs);
    uiRow("  insert at a frame's end", &UiTime::frameInsertMs);
    uiRow("  repaint (with its layout)", &UiTime::paintMs);
    // Heap MB per MB shown: 1.5 means 1.5 heap bytes held per character shown.
    row("heap growth", perMb(megabytes(run.heapGrowthBytes), run), "MB/MB");
    row("heap per line", run.heapGrowthBytes / double(std::max(run.lines, 1)), "B");
    row("longest gap between 10 ms ticks", run.longestTickGapMs, "ms");
}
