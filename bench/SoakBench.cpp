// SPDX-License-Identifier: GPL-3.0-or-later
// A long stream through the whole receive path: a virtual module on a
// pseudo-terminal, the port's watch thread, the hand-over to the UI thread,
// TForm1::ComPort1RxChar and Memo1. The stream runs twice in the same process,
// over the answer box as it was (one insert per chunk) and over the program's own
// path (batched per frame). For each it prints whether every byte sent reached the
// answer box unaltered, then both side by side: CPU and heap per MB received, the
// throughput and the longest gap between two ticks of a 10 ms timer on the UI
// thread. Asserts nothing.
//
// Run: build/<dir>/bench/soak_bench [MEGABYTES]   (64 when not given)

#include "DocumentStream.h"
#include "PathComparison.h"
#include "ProcessCounts.h"
#include "StreamPattern.h"

#include <QPlainTextEdit>

#include <cstdio>
#include <string>

using namespace std::chrono_literals;

namespace {

ReceiveRun soak(PathBench& bench, ReceivePath path, VirtualModule& module, QPlainTextEdit& memo,
                std::size_t total) {
    const auto allShown = [&] {
        return module.streamedBytes() >= total &&
               shownCharacters(*memo.document()) >= static_cast<long long>(total);
    };
    const ReceiveRun run = bench.run(
        path, [&] { module.startStream(std::string(kStreamPattern), total); }, allShown, 900s);
    module.stopStream();
    std::printf(
        "%-22s bytes sent %zu, characters shown %lld in %d lines: %s, %s%s\n", pathName(path),
        module.streamedBytes(), run.characters, run.lines,
        run.characters == static_cast<long long>(module.streamedBytes()) ? "MATCH" : "MISMATCH",
        holdsStreamFrom(*memo.document(), 0, kStreamPattern) ? "the stream in order and unaltered"
                                                             : "CORRUPTED",
        run.complete ? "" : "  [gave up waiting]");
    return run;
}

} // namespace

int main(int argc, char** argv) {
    const std::size_t megabytes = argc > 1 ? std::stoul(argv[1]) : 64;
    const std::size_t total = megabytes << 20;
    try {
        ConnectedForm session(argc, argv);
        PathBench bench(session);
        std::printf("soak: %zu MB streamed from the module into Memo1 on a pseudo-terminal, "
                    "once per path\n",
                    megabytes);
        const ReceiveRun before =
            soak(bench, ReceivePath::OneInsertPerChunk, session.module(), session.memo(), total);
        const ReceiveRun after =
            soak(bench, ReceivePath::FrameBatched, session.module(), session.memo(), total);
        printComparison("side by side", before, after);
        std::printf("\npeak resident memory of the whole run (both paths): VmHWM %.1f MB\n",
                    peakResidentMb());
        session.form().close();
    } catch (const std::exception& error) {
        std::printf("%s\n", error.what());
        return 1;
    }
    return 0;
}
