// SPDX-License-Identifier: GPL-3.0-or-later
// The program's window against a bare Qt window, measured the way a user's
// desktop runs them: on an X server (Xvfb) of its own, with a session bus, the
// accessibility bus and Qt's accessibility bridge on, each window a process of its
// own, measured from outside (CPU and resident memory as the kernel counts them),
// the stream written by this process on a pseudo-terminal. Both in one run, side
// by side: on a busy machine only figures of the same run compare. Asserts nothing.
//
//   start-up: from starting the program to its window mapped on the X server, and
//     the resident memory once it is idle (the program itself and bare_window);
//   a stream as fast as the line goes (the windows read about 4 KB at a time), and
//     110-byte chunks every 2 ms (about twice what a 256000-baud line carries):
//     CPU per MB of the window's process and of the accessibility bus, resident
//     memory and heap after it, the heap per line;
//   lone replies, each after a quiet spell: from the write to the repaint that shows it.
// The program's window is window_host (the program, connected as Connect does).
//
// Run: build/<dir>/bench/desktop/desktop_bench [MEGABYTES of the fast stream, 10 when not given]
//      [PARTS: any of startup,fast,paced,replies; all when not given]

#include "Desktop.h"
#include "MapWatch.h"
#include "MonotonicClock.h"
#include "PtyPair.h"
#include "ReportedWindow.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <functional>
#include <numeric>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

using namespace std::chrono_literals;

namespace {

const std::string kWords = "OKsetname OKsetPIN OK9600 0123456789 abcdefghij ";

struct Window {
    const char* name;
    std::vector<std::string> startUp; // the program as a user starts it
    std::string reporting;            // the same window, reporting what it shows
    int textBytesPerCharacter;        // what its box's text takes, before any index
};

void writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
}

std::string repeated(std::size_t size) {
    std::string text;
    while (text.size() < size)
        text += kWords;
    text.resize(size);
    return text;
}

double median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double quantile(std::vector<double> values, double q) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<std::size_t>(q * values.size()))];
}

// One figure of each window's run, in the windows' order.
template <class Run>
std::vector<double> eachOf(const std::vector<Run>& runs,
                           const std::function<double(const Run&)>& figure) {
    std::vector<double> values;
    values.reserve(runs.size());
    for (const Run& run : runs)
        values.push_back(figure(run));
    return values;
}

double sumCpu(const std::vector<pid_t>& processes) {
    double seconds = 0;
    for (const pid_t pid : processes)
        seconds += cpuSeconds(pid);
    return seconds;
}

struct StartUp {
    std::vector<double> toMappedMs;
    std::vector<double> idleMb;
};

StartUp startUp(const Window& window, MapWatch& watch, int runs) {
    StartUp figures;
    for (int run = 0; run < runs; ++run) {
        watch.clear();
        const long long started = monotonicNs();
        Process process(window.startUp, Process::Pipes{.output = true});
        const long long mapped = watch.nextMap(std::chrono::steady_clock::now() + 30s);
        if (mapped < 0) {
            std::printf("  [%s: no window mapped within 30 s]\n", window.name);
            continue;
        }
        figures.toMappedMs.push_back((mapped - started) / 1e6);
        std::this_thread::sleep_for(700ms);
        figures.idleMb.push_back(residentMb(process.pid()));
    }
    return figures;
}

struct Stream {
    bool complete = false;
    double megabytes = 0;
    double seconds = 0;
    double cpuSeconds = 0;
    double accessibilityCpuSeconds = 0;
    double residentMb = 0;
    long long lines = 0;
    long long heapGrowth = 0;
    int textBytesPerCharacter = 0;
};

// Starts the window on a pseudo-terminal, lets `write` send `total` bytes on it and
// waits until the window shows them all.
Stream stream(const Window& window, const Desktop& desktop, std::size_t total,
              const std::function<void(int master)>& write) {
    PtyPair pty;
    ReportedWindow shown({window.reporting, pty.slavePath()});
    Stream figures;
    if (!shown.waitUntilShown([](long long) { return true; },
                              std::chrono::steady_clock::now() + 30s)) {
        std::printf("  [%s: the window never showed]\n", window.name);
        return figures;
    }
    shown.follow(500ms);
    const std::vector<pid_t> accessibility = desktop.accessibilityProcesses();
    const long long heapBefore = shown.heapBytes();
    const double cpuBefore = cpuSeconds(shown.pid());
    const double accessibilityBefore = sumCpu(accessibility);
    const long long started = monotonicNs();
    std::thread writer([&] { write(pty.master()); });
    figures.complete = shown.waitUntilHolding(static_cast<long long>(total),
                                              std::chrono::steady_clock::now() + 600s);
    figures.seconds = (monotonicNs() - started) / 1e9;
    figures.cpuSeconds = cpuSeconds(shown.pid()) - cpuBefore;
    figures.accessibilityCpuSeconds = sumCpu(accessibility) - accessibilityBefore;
    figures.residentMb = residentMb(shown.pid());
    figures.heapGrowth = shown.heapBytes() - heapBefore;
    figures.lines = shown.lines();
    figures.megabytes = static_cast<double>(total) / (1 << 20);
    figures.textBytesPerCharacter = window.textBytesPerCharacter;
    writer.join();
    return figures;
}

void fullSpeed(int master, std::size_t total) {
    const std::string text = repeated(total);
    writeAll(master, text.data(), text.size());
}

void paced(int master, std::size_t total, std::size_t chunk, std::chrono::microseconds pause) {
    const std::string text = repeated(total);
    timespec next{};
    clock_gettime(CLOCK_MONOTONIC, &next);
    for (std::size_t at = 0; at < text.size(); at += chunk) {
        writeAll(master, text.data() + at, std::min(chunk, text.size() - at));
        next.tv_nsec += static_cast<long>(pause.count()) * 1000;
        while (next.tv_nsec >= 1'000'000'000L) {
            next.tv_nsec -= 1'000'000'000L;
            ++next.tv_sec;
        }
        // Late (a busy machine): the next chunk goes a pause after this one, not at once.
        const long long due = next.tv_sec * 1'000'000'000LL + next.tv_nsec;
        if (due < monotonicNs()) {
            const long long later = monotonicNs() + pause.count() * 1000;
            next.tv_sec = static_cast<time_t>(later / 1'000'000'000LL);
            next.tv_nsec = static_cast<long>(later % 1'000'000'000LL);
        }
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
    }
}

// Lone "OK" replies, the windows taking turns, each after a quiet spell: from the
// write to the repaint that shows it, in ms.
std::vector<std::vector<double>> replies(const std::vector<Window>& windows, int count) {
    std::vector<std::unique_ptr<PtyPair>> lines;
    std::vector<std::unique_ptr<ReportedWindow>> shown;
    lines.reserve(windows.size());
    shown.reserve(windows.size());
    for (const Window& window : windows) {
        lines.push_back(std::make_unique<PtyPair>());
        shown.push_back(std::make_unique<ReportedWindow>(
            std::vector<std::string>{window.reporting, lines.back()->slavePath()}));
        shown.back()->waitUntilShown([](long long) { return true; },
                                     std::chrono::steady_clock::now() + 30s);
    }
    std::vector<std::vector<double>> latencies(windows.size());
    for (int reply = 0; reply < count; ++reply) {
        for (std::size_t i = 0; i < windows.size(); ++i) {
            shown[i]->follow(120ms);
            const long long before = shown[i]->characters();
            const long long written = monotonicNs();
            writeAll(lines[i]->master(), "OK", 2);
            if (shown[i]->waitUntilShown([before](long long now) { return now > before; },
                                         std::chrono::steady_clock::now() + 5s))
                latencies[i].push_back((shown[i]->lastPaintNs() - written) / 1e6);
        }
    }
    return latencies;
}

void row(const char* label, const std::vector<double>& values, const char* unit,
         bool ratio = true) {
    std::printf("  %-46s", label);
    for (const double value : values)
        std::printf(" %10.3f", value);
    std::printf("  %-6s", unit);
    if (ratio && values.size() == 2 && values[1] > 0)
        std::printf(" %6.2fx", values[0] / values[1]);
    std::printf("\n");
}

void printStreams(const char* title, const std::vector<Stream>& runs) {
    std::printf("\n%s\n", title);
    for (const Stream& run : runs) {
        if (!run.complete)
            std::printf("  [a window did not show everything within the time-out]\n");
    }
    const auto each = [&](const std::function<double(const Stream&)>& figure) {
        return eachOf(runs, figure);
    };
    const auto perMb = [](double value, const Stream& run) {
        return run.megabytes > 0 ? value / run.megabytes : 0;
    };
    row("CPU per MB, the window's process",
        each([&](const Stream& run) { return perMb(run.cpuSeconds, run); }), "s");
    row("CPU per MB, the accessibility bus",
        each([&](const Stream& run) { return perMb(run.accessibilityCpuSeconds, run); }), "s");
    row("lines shown", each([](const Stream& run) { return double(run.lines); }), "", false);
    row("throughput",
        each([](const Stream& run) { return run.seconds > 0 ? run.megabytes / run.seconds : 0; }),
        "MB/s", false);
    row("resident memory after it", each([](const Stream& run) { return run.residentMb; }), "MB");
    row("heap per line", each([](const Stream& run) {
            return run.lines > 0 ? run.heapGrowth / double(run.lines) : 0;
        }),
        "B");
    // The program's box holds a byte a character, a QPlainTextEdit two.
    row("  beyond its text (1 | 2 bytes a character)", each([](const Stream& run) {
            const double text = run.textBytesPerCharacter * run.megabytes * (1 << 20);
            return run.lines > 0 ? (static_cast<double>(run.heapGrowth) - text) / run.lines : 0;
        }),
        "B");
}

void startUpPart(const std::vector<Window>& windows, const Desktop& desktop) {
    MapWatch watch(desktop.display());
    for (const Window& window : windows)
        startUp(window, watch, 1); // the font and library caches warm
    std::vector<StartUp> starts(windows.size());
    for (int round = 0; round < 15; ++round) {
        for (std::size_t i = 0; i < windows.size(); ++i) {
            const StartUp one = startUp(windows[i], watch, 1);
            starts[i].toMappedMs.insert(starts[i].toMappedMs.end(), one.toMappedMs.begin(),
                                        one.toMappedMs.end());
            starts[i].idleMb.insert(starts[i].idleMb.end(), one.idleMb.begin(), one.idleMb.end());
        }
    }
    std::printf("\nstart-up, %zu starts each, taking turns\n", starts[0].toMappedMs.size());
    const auto each = [&](const std::function<double(const StartUp&)>& figure) {
        return eachOf(starts, figure);
    };
    row("start to a mapped window, median",
        each([](const StartUp& start) { return median(start.toMappedMs); }), "ms");
    row("  fastest", each([](const StartUp& start) { return quantile(start.toMappedMs, 0); }),
        "ms");
    row("resident memory idle, median",
        each([](const StartUp& start) { return median(start.idleMb); }), "MB");
}

void fastPart(const std::vector<Window>& windows, const Desktop& desktop, std::size_t megabytes) {
    const std::size_t total = megabytes << 20;
    std::vector<Stream> runs;
    runs.reserve(windows.size());
    for (const Window& window : windows)
        runs.push_back(
            stream(window, desktop, total, [&](int master) { fullSpeed(master, total); }));
    char title[160];
    std::snprintf(title, sizeof title, "%zu MB as fast as the line goes (reads of about 4 KB)",
                  megabytes);
    printStreams(title, runs);
}

void pacedPart(const std::vector<Window>& windows, const Desktop& desktop) {
    const std::size_t total = 1 << 20;
    std::vector<Stream> runs;
    runs.reserve(windows.size());
    for (const Window& window : windows)
        runs.push_back(
            stream(window, desktop, total, [&](int master) { paced(master, total, 110, 2000us); }));
    printStreams("1 MB as 110-byte chunks every 2 ms", runs);
}

void repliesPart(const std::vector<Window>& windows) {
    const std::vector<std::vector<double>> latencies = replies(windows, 100);
    std::printf("\nlone replies (\"OK\" after 120 ms of quiet, taking turns), write to the "
                "repaint that shows it\n");
    const auto each = [&](const std::function<double(const std::vector<double>&)>& figure) {
        return eachOf(latencies, figure);
    };
    row("replies shown", each([](const std::vector<double>& ms) { return double(ms.size()); }), "",
        false);
    row("median", each([](const std::vector<double>& ms) { return quantile(ms, 0.5); }), "ms");
    row("p90", each([](const std::vector<double>& ms) { return quantile(ms, 0.9); }), "ms");
    row("max", each([](const std::vector<double>& ms) { return quantile(ms, 1); }), "ms");
}

} // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const std::size_t fastMegabytes = argc > 1 ? std::stoul(argv[1]) : 10;
    const std::string parts = argc > 2 ? argv[2] : "startup,fast,paced,replies";
    const auto wanted = [&parts](const char* part) {
        return parts.find(part) != std::string::npos;
    };
    try {
        const std::vector<Window> windows{
            {"program", {QUENLO_PROGRAM}, QUENLO_WINDOW_HOST, 1},
            {"bare Qt", {QUENLO_BARE_WINDOW}, QUENLO_BARE_WINDOW, 2},
        };
        const Desktop desktop;
        std::printf("desktop benchmark on Xvfb %s, accessibility bus and bridge on\n",
                    desktop.display().c_str());
        std::printf("  %-46s %10s %10s  %-6s %s\n", "", windows[0].name, windows[1].name, "",
                    "program/bare");
        if (wanted("startup"))
            startUpPart(windows, desktop);
        if (wanted("fast"))
            fastPart(windows, desktop, fastMegabytes);
        if (wanted("paced"))
            pacedPart(windows, desktop);
        if (wanted("replies"))
            repliesPart(windows);
    } catch (const std::exception& error) {
        std::printf("%s\n", error.what());
        return 1;
    }
    return 0;
}
