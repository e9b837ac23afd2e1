// A long stream through the whole receive path: a virtual module on a
// pseudo-terminal, the port's watch thread, the hand-over to the UI thread,
// TForm1::ComPort1RxChar and Memo1. Prints whether every byte sent reached the
// answer box, the peak memory per MB received, the throughput, and the longest
// gap between two ticks of a 10 ms timer on the UI thread. Asserts nothing.
//
// Run: build/<dir>/bench/soak_bench [MEGABYTES]   (64 when not given)

#include "ConnectedForm.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

using namespace std::chrono_literals;

namespace {

// No CR or LF: every byte becomes exactly one character of the box.
const std::string kPattern = "0123456789abcdefghijklmnopqrstuvwxyz";

// The peak resident memory of this process so far, in kB.
long peakResidentKb() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    }
    return -1;
}

// True when the box holds the stream from its start, in order and unaltered.
bool holdsTheStream(const QTextDocument& document) {
    std::size_t at = 0;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QString text = block.text();
        for (const QChar c : text) {
            if (c.unicode() != static_cast<unsigned char>(kPattern[at++ % kPattern.size()]))
                return false;
        }
    }
    return true;
}

struct Soak {
    long long shown = 0;
    double seconds = 0;
    double longestTickGapMs = 0;
    long ticks = 0;
    bool stalled = false; // nothing new arrived for a long while: gave up waiting
};

// Streams `total` bytes and runs the UI thread until all have been shown, or
// until nothing new has arrived for a long while.
Soak stream(VirtualModule& module, const QTextDocument& document, std::size_t total) {
    constexpr qint64 kGiveUpAfterMs = 30000;
    Soak soak;
    QEventLoop loop;
    QElapsedTimer clock;
    QElapsedTimer sinceLastGrowth;
    qint64 lastTickNs = 0;
    long long lastShown = -1;

    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(10);
    QObject::connect(&ticker, &QTimer::timeout, &loop, [&] {
        const qint64 now = clock.nsecsElapsed();
        soak.longestTickGapMs = std::max(soak.longestTickGapMs, (now - lastTickNs) / 1e6);
        lastTickNs = now;
        ++soak.ticks;
        soak.shown = shownCharacters(document);
        if (soak.shown != lastShown) {
            lastShown = soak.shown;
            sinceLastGrowth.restart();
        }
        const bool allSent = module.streamedBytes() >= total;
        if (allSent && soak.shown >= static_cast<long long>(total))
            loop.quit();
        else if (sinceLastGrowth.elapsed() > kGiveUpAfterMs) {
            soak.stalled = true;
            loop.quit();
        }
    });

    clock.start();
    sinceLastGrowth.start();
    ticker.start();
    module.startStream(kPattern, total);
    loop.exec();
    soak.seconds = clock.nsecsElapsed() / 1e9;
    ticker.stop();
    module.stopStream();
    soak.shown = shownCharacters(document);
    return soak;
}

void report(std::size_t megabytes, VirtualModule& module, const QTextDocument& document,
            std::size_t total) {
    const long peakBeforeKb = peakResidentKb();
    const Soak soak = stream(module, document, total);
    const long peakAfterKb = peakResidentKb();
    const double receivedMb = soak.shown / double(1 << 20);

    std::printf("soak: %zu MB streamed from the module into Memo1 on a pseudo-terminal\n",
                megabytes);
    std::printf("bytes sent:         %zu\n", module.streamedBytes());
    std::printf("characters shown:   %lld in %d lines  %s%s\n", soak.shown, document.blockCount(),
                soak.shown == static_cast<long long>(module.streamedBytes()) ? "MATCH" : "MISMATCH",
                soak.stalled ? "  [gave up: nothing new arrived for 30 s]" : "");
    std::printf("content:            %s\n",
                holdsTheStream(document) ? "the stream, in order and unaltered" : "CORRUPTED");
    std::printf("throughput:         %.2f MB/s (%.2f s)\n", receivedMb / soak.seconds,
                soak.seconds);
    std::printf("peak memory:        VmHWM %.1f MB at the end, %.1f MB before the stream\n",
                peakAfterKb / 1024.0, peakBeforeKb / 1024.0);
    if (receivedMb > 0)
        std::printf(
            "memory per MB:      %.2f MB peak / MB received, %.2f MB growth / MB received\n",
            peakAfterKb / 1024.0 / receivedMb, (peakAfterKb - peakBeforeKb) / 1024.0 / receivedMb);
    std::printf("UI responsiveness:  longest gap between 10 ms timer ticks %.1f ms (%ld ticks)\n",
                soak.longestTickGapMs, soak.ticks);
}

} // namespace

int main(int argc, char** argv) {
    const std::size_t megabytes = argc > 1 ? std::stoul(argv[1]) : 64;
    const std::size_t total = megabytes << 20;
    try {
        ConnectedForm session(argc, argv);
        report(megabytes, session.module(), *session.memo().document(), total);
        session.form().close();
    } catch (const std::exception& error) {
        std::printf("%s\n", error.what());
        return 1;
    }
    return 0;
}
