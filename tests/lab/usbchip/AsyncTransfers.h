// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <functional>
#include <linux/aio_abi.h>
#include <vector>

// Transfers on FunctionFS endpoint files through the kernel's own asynchronous I/O:
// a bulk transfer waits for the host for as long as the host likes (a closed port
// reads nothing), so none may hold up the chip. Completions raise an eventfd that
// the chip's loop polls beside its other descriptors; a transfer pending at the end
// is cancelled, so the end never waits for the host.
class AsyncTransfers {
public:
    // result: bytes moved, or -errno (ESHUTDOWN when the host's configuration ended).
    using Done = std::function<void(long long result)>;

    AsyncTransfers();
    ~AsyncTransfers(); // cancels what is pending
    AsyncTransfers(const AsyncTransfers&) = delete;
    AsyncTransfers& operator=(const AsyncTransfers&) = delete;

    int eventFd() const { return m_eventFd; }

    // Starts a read into or a write from `buffer` (which must live until `done`);
    // false with errno set when the kernel refused it (EAGAIN: the endpoint is not
    // enabled yet).
    bool read(int fd, void* buffer, std::size_t size, Done done);
    bool write(int fd, const void* buffer, std::size_t size, Done done);
    // Runs `done` of every finished transfer; call when eventFd() is readable.
    void collect();
    void cancelAll();
    std::size_t pending() const;

private:
    bool submit(int fd, unsigned opcode, const void* buffer, std::size_t size, Done done);

    struct Transfer {
        iocb control{};
        Done done;
        bool active = false;
    };
    aio_context_t m_context = 0;
    int m_eventFd = -1;
    std::vector<Transfer> m_transfers;
};
