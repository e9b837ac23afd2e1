// SPDX-License-Identifier: GPL-3.0-or-later
#include "ReadFault.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <filesystem>
#include <stdexcept>

#include <dlfcn.h>
#include <unistd.h>

namespace {

// Holds -1 while no ReadFault lives, so read() passes every call through; atomics because the port
// layer may read from another thread than the one that sets up the fault.
std::atomic<int> faultyDescriptor{-1};
std::atomic<std::size_t> bytesLeft{0};
std::atomic<int> failures{0};

using ReadFunction = ssize_t (*)(int, void*, std::size_t);

// RTLD_NEXT finds the next read after this file's own, the C library's; the static is looked up
// once, on first use.
ReadFunction systemRead() {
    static const auto function = reinterpret_cast<ReadFunction>(::dlsym(RTLD_NEXT, "read"));
    return function;
}

int descriptorOn(const std::string& device) {
    namespace fs = std::filesystem;
    int found = -1;
    // Each entry in /proc/self/fd is a link to what the descriptor has open; entries whose link
    // cannot be read are skipped, and finding none or two throws.
    for (const fs::directory_entry& entry : fs::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        if (fs::read_symlink(entry.path(), error) != device || error)
            continue;
        if (found >= 0)
            throw std::logic_error("more than one descriptor on " + device);
        found = std::stoi(entry.path().filename().string());
    }
    if (found < 0)
        throw std::logic_error("no descriptor on " + device);
    return found;
}

} // namespace

// Takes the place of the C library's read() for the whole test program.
extern "C" ssize_t read(int fd, void* buffer, std::size_t size) {
    if (fd < 0 || fd != faultyDescriptor.load())
        return systemRead()(fd, buffer, size);
    // With deliverFirst 10, a read asking 64 gets at most 10; if 4 arrive the next is capped at 6,
    // and once nothing is left every read fails with EIO and counts.
    const std::size_t left = bytesLeft.load();
    if (left == 0) {
        failures.fetch_add(1);
        errno = EIO;
        return -1;
    }
    const ssize_t got = systemRead()(fd, buffer, std::min(size, left));
    if (got > 0)
        bytesLeft.fetch_sub(static_cast<std::size_t>(got));
    return got;
}

ReadFault::ReadFault(const std::string& device, std::size_t deliverFirst) {
    if (systemRead() == nullptr)
        throw std::runtime_error("the C library's read() was not found");
    // The counters are set before the descriptor, so read() never applies the new fault with the
    // last one's budget.
    failures = 0;
    bytesLeft = deliverFirst;
    faultyDescriptor = descriptorOn(device);
}

ReadFault::~ReadFault() {
    // Only the descriptor is reset; failedReads() is not callable afterwards anyway, and the next
    // ReadFault resets the counters.
    faultyDescriptor = -1;
}

int ReadFault::failedReads() const {
    return failures.load();
}
