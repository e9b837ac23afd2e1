// SPDX-License-Identifier: GPL-3.0-or-later
#include "DocumentStream.h"
#include "FormDriver.h"
#include "HangGuard.h"
#include "ProcessCounts.h"
#include "Scenarios.h"
#include "StreamPattern.h"
#include "StressReport.h"
#include "StressWindow.h"

#include <QComboBox>

#include <chrono>

using namespace std::chrono_literals;

namespace {

// Must equal a picker entry's text, since the picker is set by QString::number of this value.
constexpr int kFastestRate = 256000; // the fastest entry of the baud-rate picker

// Runs the window until every byte is shown, or until nothing new has arrived for
// a long while (the stream stalled: counted as lost bytes, not waited for forever).
bool showAll(StressWindow& window, long long target) {
    // The 30 s limit restarts on every change, so a long stream finishes as long as no gap between
    // new characters exceeds 30 s.
    long long seen = window.shownCharacters();
    while (seen < target) {
        if (!waitUntil([&] { return window.shownCharacters() != seen; }, 30s))
            return false;
        seen = window.shownCharacters();
    }
    return true;
}

} // namespace

void longStream(StressWindow& window, HangGuard& guard, StressReport& report, std::size_t bytes) {
    const char* const scenario = "long stream into the answer box";
    QComboBox* ratePicker = component<QComboBox>(window.form(), "ComComboBox2");
    VirtualModule::Options options = window.moduleOptions();
    // The module side is set to the same rate the picker is set to below, so both ends agree.
    options.moduleBaudRate = kFastestRate;
    VirtualModule module(options);
    choose(ratePicker, QString::number(kFastestRate));
    window.clickConnectButton(guard, "Connect for the long stream");
    // Counts as connected only when the window shows the port open and the probe reached the
    // module within 5 s.
    const bool connected = window.showsConnected() && module.waitForReceived("AT", 5s);

    // Line number, characters and peak memory are taken as a baseline just before the stream, so
    // the figures below cover this stream alone.
    const std::uint64_t firstLine = window.nextLineNumber();
    const long long shownBefore = window.shownCharacters();
    const double peakBeforeMb = peakResidentMb();
    const auto start = std::chrono::steady_clock::now();
    // Given a byte count, the module sends exactly that many bytes of the pattern.
    module.startStream(std::string(kStreamPattern), bytes);
    // The target is absolute because shownCharacters counts the whole box, e.g. 2 000 already
    // shown plus 1 048 576 to send gives 1 050 576.
    const bool complete = showAll(window, shownBefore + static_cast<long long>(bytes));
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const long long shown = window.shownCharacters() - shownBefore;
    const double peakAfterMb = peakResidentMb();
    const auto lines = window.memo().text().lineCount() - firstLine;
    const bool inOrder = holdsStreamFrom(window.memo().text(), firstLine, kStreamPattern);
    // Read before the Disconnect, while the host side still runs at the picked rate.
    const int hostRate = module.hostBaudRate();
    window.clickConnectButton(guard, "Disconnect after the long stream");
    choose(ratePicker, "9600");

    // Bytes over 2^20, e.g. the full run's 100 << 20 bytes gives 100.0.
    const double megabytes = bytes / double(1 << 20);
    report.measured(scenario, "bytes to send", std::to_string(bytes));
    // 0 when not connected, so the figure fails unless the host line really ran at the fastest
    // rate.
    report.expect(scenario, "connected at the fastest rate (host's line rate)",
                  connected ? hostRate : 0, kFastestRate);
    report.expect(scenario, "bytes sent by the module",
                  static_cast<long long>(module.streamedBytes()), static_cast<long long>(bytes));
    report.expect(scenario, "characters shown", shown, static_cast<long long>(bytes));
    report.expect(scenario, "stream stalled before the end", complete ? 0 : 1, 0);
    report.expect(scenario, "content in order and unaltered", inOrder ? 1 : 0, 1);
    report.measured(scenario, "lines", std::to_string(lines));
    report.measured(scenario, "time", seconds, "s");
    // Characters shown per 2^20 per second, e.g. 100 MB in 50 s gives 2 MB/s.
    report.measured(scenario, "throughput into the box", shown / double(1 << 20) / seconds, "MB/s");
    report.measured(scenario, "peak memory before the stream", peakBeforeMb, "MB");
    report.measured(scenario, "peak memory after the stream", peakAfterMb, "MB");
    // VmHWM is a peak, so a stream that stays below the earlier peak shows 0; e.g. 40 MB of growth
    // over 100 MB gives 0.4.
    report.measured(scenario, "peak memory growth per MB received",
                    (peakAfterMb - peakBeforeMb) / megabytes, "MB/MB");
}
