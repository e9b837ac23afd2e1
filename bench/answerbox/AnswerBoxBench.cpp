// SPDX-License-Identifier: GPL-3.0-or-later
// The answer box against the QPlainTextEdit box it replaced, side by side in one
// run, each fed the same stream in a process of its own, in a window of the
// program's size (offscreen unless QT_QPA_PLATFORM says otherwise). The stream is
// the test pattern without line ends, in frames as the receive side batches a
// sustained stream: 100 ms of it a frame, one insert and one paint. Prints memory
// per MB shown, CPU per MB over several runs, and what a width change costs;
// asserts nothing.
//
// Run: build/<dir>/bench/answerbox/answer_box_bench [--quick]
//      (--quick: small sizes, to see that it works)

#include "BenchedBox.h"
#include "EditCost.h"
#include "FeedRun.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <map>
#include <stdexcept>

namespace {

// One way of cutting the stream: the chunk size, and how many chunks make a 100 ms frame.
struct StreamKind {
    const char* name;
    std::size_t chunkBytes;
    std::size_t chunksPerFrame;
};

// A fast stream read about 4 KB at a time (1 MB/s), and a paced one of 110-byte
// chunks every 2 ms, as the desktop benchmark streams them.
const StreamKind kStreams[] = {{"4 KB chunks", 4096, 25}, {"110-byte chunks", 110, 50}};

// Sizes for one invocation: MB marks for memory, MB and run count for CPU, the MB before the width
// change, text sizes for the edit costs, and the MB before typing.
struct Scale {
    std::vector<std::size_t> memoryMarks;
    std::size_t cpuMegabytes;
    int cpuRuns;
    std::size_t widthAfter;
    std::vector<std::size_t> editSizes;
    std::vector<std::size_t> typingSizes;
};

// The figures of one "mark" line from a child, counted from the empty box in view: heap and
// resident growth in bytes, CPU seconds, characters held and paints.
struct Mark {
    double heapGrowth = 0;
    double residentGrowth = 0;
    double cpuSeconds = 0;
    double characters = 0;
    long long paints = 0;
};

// A width or typing figure stays at -1 when the child printed no such line. The child skips the
// width change when its box has no widget.
struct FeedResult {
    std::map<std::size_t, Mark> marks;
    double widthMs = -1;
    double widthHeapGrowth = 0;
    long long widthPaints = 0;
    double typingMs = -1;
};

// Runs this same program as a child with --feed, so each box gets a fresh process and its heap and
// CPU figures don't mix with another box's. The child's stderr passes through, and its stdout is
// parsed once it exits. A crash or a nonzero exit throws.
FeedResult feed(const FeedPlan& plan) {
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), feedArguments(plan));
    if (!child.waitForFinished(-1) || child.exitCode() != 0)
        throw std::runtime_error("the run of " + plan.box.toStdString() + " failed");
    FeedResult result;
    // The split leaves an empty last piece after the final newline; its first word matches no
    // keyword, and neither does any line with the wrong word count.
    for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> words = line.split(' ');
        if (words[0] == "mark" && words.size() == 7) {
            result.marks[words[1].toULongLong()] = {words[2].toDouble(), words[3].toDouble(),
                                                    words[4].toDouble(), words[5].toDouble(),
                                                    words[6].toLongLong()};
        } else if (words[0] == "width" && words.size() == 4) {
            result.widthMs = words[1].toDouble();
            result.widthHeapGrowth = words[2].toDouble();
            result.widthPaints = words[3].toLongLong();
        } else if (words[0] == "typing" && words.size() == 2) {
            result.typingMs = words[1].toDouble();
        }
    }
    return result;
}

// Divides by 1048576, so 10485760 bytes give 10.
double megabytes(double bytes) {
    return bytes / (1 << 20);
}

// A blank 26-column label cell, then each box's name right-aligned in 22 columns, matching the
// rows below.
void printHeader(const std::vector<QString>& boxes) {
    std::printf("%-26s", "");
    for (const QString& box : boxes)
        std::printf(" %22s", qPrintable(box));
    std::printf("\n");
}

void printMemory(const std::vector<QString>& boxes, const Scale& scale) {
    std::printf("\nMemory: heap growth per MB shown (resident growth per MB), paints\n");
    printHeader(boxes);
    // One child per box feeds through all the memory marks in order. Each row then divides that
    // mark's growth by the characters actually held, not by the mark.
    for (const StreamKind& stream : kStreams) {
        std::vector<FeedResult> results;
        results.reserve(boxes.size());
        for (const QString& box : boxes)
            results.push_back(
                feed({box, stream.chunkBytes, stream.chunksPerFrame, scale.memoryMarks, false}));
        for (const std::size_t mark : scale.memoryMarks) {
            std::printf("%-26s",
                        qPrintable(QStringLiteral("%1, %2 MB").arg(stream.name).arg(mark)));
            for (const FeedResult& result : results) {
                // `at` throws if a child printed no line for this mark.
                const Mark& figures = result.marks.at(mark);
                const double shown = megabytes(figures.characters);
                std::printf(" %8.2f (%5.2f) %6lld", megabytes(figures.heapGrowth) / shown,
                            megabytes(figures.residentGrowth) / shown, figures.paints);
            }
            std::printf("\n");
        }
    }
}

void printCpu(const std::vector<QString>& boxes, const Scale& scale) {
    std::printf("\nCPU seconds per MB: median [lowest-highest] of %d runs of %zu MB; "
                "x: the median against QPlainTextEdit's\n",
                scale.cpuRuns, scale.cpuMegabytes);
    printHeader(boxes);
    for (const StreamKind& stream : kStreams) {
        std::printf("%-26s", stream.name);
        double reference = 0;
        for (const QString& box : boxes) {
            std::vector<double> perMb;
            // Each run is a separate child, so every box is measured cpuRuns times from a fresh
            // start.
            for (int run = 0; run < scale.cpuRuns; ++run) {
                const FeedResult result = feed(
                    {box, stream.chunkBytes, stream.chunksPerFrame, {scale.cpuMegabytes}, false});
                const Mark& figures = result.marks.at(scale.cpuMegabytes);
                perMb.push_back(figures.cpuSeconds / megabytes(figures.characters));
            }
            std::sort(perMb.begin(), perMb.end());
            // Taking the median at size/2 gives index 1 for 3 runs.
            const double median = perMb[perMb.size() / 2];
            // The first box's median becomes the reference. benchedBoxNames lists QPlainTextEdit
            // first, so its column shows 1.00x. For example, 0.8 s/MB against a reference of 0.2
            // shows 4.00x.
            if (reference == 0)
                reference = median;
            std::printf(" %6.3f [%.3f-%.3f] %4.2fx", median, perMb.front(), perMb.back(),
                        median / reference);
        }
        std::printf("\n");
    }
}

void printWidthChange(const std::vector<QString>& boxes, const Scale& scale) {
    std::printf("\nA width change after %zu MB of 110-byte chunks: ms to the painted frame, "
                "heap MB that stay, paints\n",
                scale.widthAfter);
    printHeader(boxes);
    // runFeed shows the box 347 pixels wide and narrows it by 60.
    std::printf("%-26s", "347 to 287 pixels");
    // Uses the 110-byte stream, as the heading says.
    const StreamKind& stream = kStreams[1];
    for (const QString& box : boxes) {
        const FeedResult result =
            feed({box, stream.chunkBytes, stream.chunksPerFrame, {scale.widthAfter}, true});
        if (result.widthMs < 0)
            std::printf(" %22s", "(no widget)");
        else
            std::printf(" %7.1f ms %6.1f MB %3lld", result.widthMs,
                        megabytes(result.widthHeapGrowth), result.widthPaints);
    }
    std::printf("\n");
}

void printTyping(const std::vector<QString>& boxes, const Scale& scale) {
    std::printf("\nTyping at the end after 4 KB chunks: ms a character, typed and painted\n");
    printHeader(boxes);
    // Uses the 4 KB stream, as the heading says.
    const StreamKind& stream = kStreams[0];
    for (const std::size_t size : scale.typingSizes) {
        std::printf("%-26s", qPrintable(QStringLiteral("after %1 MB").arg(size)));
        for (const QString& box : boxes) {
            FeedPlan plan{box, stream.chunkBytes, stream.chunksPerFrame, {size}, false};
            plan.typing = true;
            std::printf(" %19.3f ms", feed(plan).typingMs);
        }
        std::printf("\n");
    }
}

} // namespace

int main(int argc, char** argv) {
    try {
        // The child's path is checked before any application object is made, because runFeed
        // creates its own QApplication.
        if (argc > 1 && std::string_view(argv[1]) == "--feed") {
            QStringList arguments;
            for (int i = 1; i < argc; ++i)
                arguments << QString::fromLocal8Bit(argv[i]);
            return runFeed(argc, argv, feedPlanFrom(arguments));
        }
        QCoreApplication application(argc, argv);
        const bool quick = argc > 1 && std::string_view(argv[1]) == "--quick";
        // The values follow Scale's field order. Full size means memory at 10 and 100 MB, CPU from
        // 3 runs of 10 MB, a width change after 20 MB, edits at 1 and 400 MB, and typing after 1
        // and 100 MB.
        const Scale scale = quick ? Scale{{1, 2}, 1, 3, 2, {1, 4}, {1, 2}}
                                  : Scale{{10, 100}, 10, 3, 20, {1, 400}, {1, 100}};
        const std::vector<QString> boxes = benchedBoxNames();
        // The children choose offscreen when QT_QPA_PLATFORM is unset, which is why that name is
        // printed here.
        std::printf("answer box benchmark, on the %s platform; frames of 100 ms of a stream: "
                    "4 KB chunks at 1 MB/s (25 a frame), 110-byte chunks every 2 ms (50 a frame)\n",
                    qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")
                        ? "offscreen"
                        : qPrintable(qEnvironmentVariable("QT_QPA_PLATFORM")));
        printMemory(boxes, scale);
        printCpu(boxes, scale);
        printWidthChange(boxes, scale);
        printTyping(boxes, scale);
        printEditCost(scale.editSizes);
        std::printf("\nTo reach: at most 1.5 MB per MB shown (aim 1.2); at most 0.4x "
                    "QPlainTextEdit's CPU at both chunk sizes; a width change under 10 ms "
                    "with nothing that stays.\n");
    } catch (const std::exception& error) {
        std::fprintf(stderr, "answer_box_bench: %s\n", error.what());
        return 1;
    }
    return 0;
}
