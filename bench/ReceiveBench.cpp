// The receive path as the user sees it: bytes a virtual module writes on a
// pseudo-terminal, through the watch thread, the hand-over to the UI thread,
// ComPort1RxChar and into Memo1. Prints throughput and latency; asserts nothing.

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
#include <vector>

using namespace std::chrono_literals;

namespace {

long long memoCharacters(const QPlainTextEdit& memo) {
    return shownCharacters(*memo.document());
}

// Runs the event loop until the condition holds, rechecked on every change of the
// document; false after the time-out.
template <class Condition>
bool runUntil(QPlainTextEdit& memo, Condition condition, std::chrono::milliseconds timeout) {
    if (condition())
        return true;
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    const auto connection =
        QObject::connect(memo.document(), &QTextDocument::contentsChanged, &loop, [&] {
            if (condition())
                loop.quit();
        });
    deadline.start(timeout);
    loop.exec();
    QObject::disconnect(connection);
    return condition();
}

void throughput(const char* label, const std::string& pattern, QPlainTextEdit& memo,
                VirtualModule& module, std::size_t total) {
    memo.clear();
    const long long before = memoCharacters(memo);
    QElapsedTimer timer;
    timer.start();
    module.startStream(pattern, total);
    const bool done = runUntil(
        memo, [&] { return memoCharacters(memo) - before >= static_cast<long long>(total); }, 120s);
    const double seconds = timer.nsecsElapsed() / 1e9;
    module.stopStream();
    std::printf("throughput, %s: %zu bytes in %.3f s = %.2f MB/s into Memo1 (%d lines)%s\n", label,
                total, seconds, total / seconds / 1e6, memo.document()->blockCount(),
                done ? "" : "  [timed out: not all bytes arrived]");
}

void latency(QPlainTextEdit& memo, VirtualModule& module, int replies) {
    memo.clear();
    std::vector<double> micros;
    for (int i = 0; i < replies; ++i) {
        const int linesBefore = memo.document()->blockCount();
        QElapsedTimer timer;
        timer.start();
        module.send("OK");
        const bool arrived = runUntil(
            memo,
            [&] {
                return memo.document()->blockCount() > linesBefore ||
                       (i == 0 && memoCharacters(memo) > 0);
            },
            5s);
        if (arrived)
            micros.push_back(timer.nsecsElapsed() / 1e3);
    }
    std::sort(micros.begin(), micros.end());
    if (micros.empty()) {
        std::printf("latency: no reply arrived\n");
        return;
    }
    const auto at = [&](double q) {
        return micros[std::min(micros.size() - 1, std::size_t(q * micros.size()))];
    };
    std::printf("latency: %zu short replies, median %.0f us, p99 %.0f us, max %.0f us\n",
                micros.size(), at(0.5), at(0.99), micros.back());
}

} // namespace

int main(int argc, char** argv) {
    std::size_t total = 4u << 20;
    if (argc > 1)
        total = std::stoul(argv[1]);
    try {
        ConnectedForm session(argc, argv);
        // Text of words wraps at spaces; one unbroken run makes the box break it
        // anywhere, the costliest layout.
        throughput("words", "OKsetname OKsetPIN OK9600 0123456789 abcdefghij ", session.memo(),
                   session.module(), total);
        throughput("unbroken", "0123456789abcdefghijklmnopqrstuvwxyz", session.memo(),
                   session.module(), total);
        latency(session.memo(), session.module(), 500);
        session.form().close();
    } catch (const std::exception& error) {
        std::printf("%s\n", error.what());
        return 1;
    }
    return 0;
}
