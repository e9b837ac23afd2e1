// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProcessCounts.h"

#include <cstdint>
#include <stdexcept>

#include <windows.h>

#include <psapi.h>
#include <tlhelp32.h>

namespace {
int threadsOfThisProcess() {
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        throw std::runtime_error("CreateToolhelp32Snapshot failed");
    int count = 0;
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
        if (entry.th32OwnerProcessID == GetCurrentProcessId())
            ++count;
    }
    CloseHandle(snapshot);
    return count;
}

// Every handle value the process has open answers GetHandleInformation. (Counted
// this way because GetProcessHandleCount reports 0 under Wine.) Handle values are
// multiples of four and stay far below the bound for a process of this size.
int openHandles() {
    constexpr std::uintptr_t kHighestHandle = 1 << 16;
    int count = 0;
    for (std::uintptr_t value = 4; value <= kHighestHandle; value += 4) {
        DWORD flags = 0;
        // A handle made from its number on purpose: the probe asks for each one.
        // NOLINTNEXTLINE(performance-no-int-to-ptr)
        if (GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags))
            ++count;
    }
    return count;
}
} // namespace

ProcessCounts ProcessCounts::now() {
    const int handles = openHandles();
    const int threads = threadsOfThisProcess();
    return {handles, threads};
}

double peakResidentMb() {
    PROCESS_MEMORY_COUNTERS counters{};
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters))
        return 0;
    return counters.PeakWorkingSetSize / (1024.0 * 1024.0);
}
