// SPDX-License-Identifier: GPL-3.0-or-later
// The receive path as the user sees it: bytes a virtual module writes on a
// pseudo-terminal, through the watch thread, the hand-over to the UI thread,
// ComPort1RxChar and into Memo1. Each stream runs twice in the same process, over
// the answer box as it was (one insert per chunk) and over the program's own path
// (batched per frame), and the figures are printed side by side with their ratio:
// on a busy machine only figures of the same run compare. Asserts nothing.
//
// Run: build/<dir>/bench/receive_bench [MEGABYTES of the 4 KB stream, 4 when not given]

#include "PathComparison.h"

#include <cstdio>
#include <string>

using namespace std::chrono_literals;

namespace {

const std::string kWords = "OKsetname OKsetPIN OK9600 0123456789 abcdefghij ";

std::string repeated(const std::string& pattern, std::size_t size) {
    std::string text;
    while (text.size() < size)
        text += pattern;
    text.resize(size);
    return text;
}

// The module writes as fast as the line takes it: the host reads 4 KB chunks.
void fullSpeed(PathBench& bench, VirtualModule& module, QPlainTextEdit& memo, std::size_t total) {
    ReceiveRun runs[2];
    for (const ReceivePath path : {ReceivePath::OneInsertPerChunk, ReceivePath::FrameBatched}) {
        runs[static_cast<int>(path)] = bench.run(
            path, [&] { module.startStream(kWords, total); },
            [&] { return shownCharacters(*memo.document()) >= static_cast<long long>(total); },
            120s);
        module.stopStream();
    }
    std::printf("\n(%zu bytes of text with spaces)", total);
    printComparison("stream at full speed, 4 KB chunks", runs[0], runs[1]);
}

// Small pieces at a pace, as a real line delivers them.
void paced(PathBench& bench, VirtualModule& module, QPlainTextEdit& memo, std::size_t pieceSize,
           std::chrono::milliseconds pause, std::size_t total) {
    const std::string text = repeated(kWords, total);
    ReceiveRun runs[2];
    for (const ReceivePath path : {ReceivePath::OneInsertPerChunk, ReceivePath::FrameBatched}) {
        runs[static_cast<int>(path)] = bench.run(
            path, [&] { module.sendInPieces(text, pieceSize, pause); },
            [&] { return shownCharacters(*memo.document()) >= static_cast<long long>(total); },
            300s);
    }
    char title[120];
    std::snprintf(title, sizeof title, "paced: %zu-byte pieces every %lld ms (%zu bytes)",
                  pieceSize, static_cast<long long>(pause.count()), total);
    printComparison(title, runs[0], runs[1]);
}

} // namespace

int main(int argc, char** argv) {
    const std::size_t megabytes = argc > 1 ? std::stoul(argv[1]) : 4;
    try {
        ConnectedForm session(argc, argv);
        PathBench bench(session);
        std::printf("columns: the answer box as it was | the program's path | ratio\n");
        fullSpeed(bench, session.module(), session.memo(), megabytes << 20);
        paced(bench, session.module(), session.memo(), 110, 2ms, 512u << 10);
        paced(bench, session.module(), session.memo(), 30, 1ms, 256u << 10);
        printLatencies(bench.replyLatencies(300));
        session.form().close();
    } catch (const std::exception& error) {
        std::printf("%s\n", error.what());
        return 1;
    }
    return 0;
}
