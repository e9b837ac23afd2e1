// SPDX-License-Identifier: GPL-3.0-or-later
// A long stream through the whole receive path: a virtual module on a
// pseudo-terminal, the port's watch thread, the hand-over to the UI thread,
// TForm1::ComPort1RxChar and Memo1, on the offscreen platform. It prints whether
// every byte sent reached the answer box unaltered, then CPU and heap per MB
// received, where the UI thread's time went, the throughput and the longest gap
// between two ticks of a 10 ms timer on the UI thread. Asserts nothing. (The
// desktop benchmark, bench/desktop, compares the window with a bare Qt window.)
//
// Run: build/<dir>/bench/soak_bench [MEGABYTES]   (64 when not given)

#include "DocumentStream.h"
#include "ProcessCounts.h"
#include "ReceiveRun.h"
#include "StreamPattern.h"

#include <cstdio>
#include <string>

using namespace std::chrono_literals;

namespace {

ReceiveRun soak(ReceiveBench& bench, VirtualModule& module, AnswerEdit& memo, std::size_t total) {
    const auto allShown = [&] {
        return module.streamedBytes() >= total &&
               shownCharacters(memo.text()) >= static_cast<long long>(total);
    };
    const ReceiveRun run =
        bench.run([&] { module.startStream(std::string(kStreamPattern), total); }, allShown, 900s);
    module.stopStream();
    std::printf(
        "bytes sent %zu, characters shown %lld in %d lines: %s, %s%s\n", module.streamedBytes(),
        run.characters, run.lines,
        run.characters == static_cast<long long>(module.streamedBytes()) ? "MATCH" : "MISMATCH",
        holdsStreamFrom(memo.text(), 0, kStreamPattern) ? "the stream in order and unaltered"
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
        ReceiveBench bench(session);
        std::printf("soak: %zu MB streamed from the module into Memo1 on a pseudo-terminal\n",
                    megabytes);
        printRun("the stream", soak(bench, session.module(), session.memo(), total));
        std::printf("\npeak resident memory of the whole run: VmHWM %.1f MB\n", peakResidentMb());
        session.form().close();
    } catch (const std::exception& error) {
        std::printf("%s\n", error.what());
        return 1;
    }
    return 0;
}
