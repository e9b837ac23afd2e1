// SPDX-License-Identifier: GPL-3.0-or-later
#include "AsyncTransfers.h"

#include "SystemError.h"

#include <cerrno>
#include <cstdint>
#include <ctime>

#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// Far more than the chip ever has pending (one transfer per endpoint).
constexpr unsigned kSlots = 8;

long ioSetup(unsigned events, aio_context_t* context) {
    // Each wrapper calls the Linux native AIO system call directly with the aio_abi.h types,
    // returning -1 with errno set on failure.
    return ::syscall(SYS_io_setup, events, context);
}
long ioDestroy(aio_context_t context) {
    return ::syscall(SYS_io_destroy, context);
}
long ioSubmit(aio_context_t context, long count, iocb** controls) {
    return ::syscall(SYS_io_submit, context, count, controls);
}
long ioCancel(aio_context_t context, iocb* control, io_event* result) {
    return ::syscall(SYS_io_cancel, context, control, result);
}
long ioGetEvents(aio_context_t context, long least, long most, io_event* events,
                 timespec* timeout) {
    return ::syscall(SYS_io_getevents, context, least, most, events, timeout);
}

} // namespace

// The slot count matches the events given to io_setup. The vector is never resized, so the iocb
// addresses handed to the kernel stay put.
AsyncTransfers::AsyncTransfers() : m_transfers(kSlots) {
    // Non-blocking, so collect()'s reset read returns at once even when the counter is zero.
    m_eventFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_eventFd < 0)
        throwErrno("eventfd");
    if (ioSetup(kSlots, &m_context) != 0) {
        const int error = errno;
        ::close(m_eventFd);
        // errno is restored after close() so the exception reports io_setup's error.
        errno = error;
        throwErrno("io_setup");
    }
}

AsyncTransfers::~AsyncTransfers() {
    // Cancelling first clears every callback, so none runs during destruction.
    cancelAll();
    ioDestroy(m_context); // waits for what the cancel could not stop
    ::close(m_eventFd);
}

bool AsyncTransfers::read(int fd, void* buffer, std::size_t size, Done done) {
    return submit(fd, IOCB_CMD_PREAD, buffer, size, std::move(done));
}

bool AsyncTransfers::write(int fd, const void* buffer, std::size_t size, Done done) {
    return submit(fd, IOCB_CMD_PWRITE, buffer, size, std::move(done));
}

bool AsyncTransfers::submit(int fd, unsigned opcode, const void* buffer, std::size_t size,
                            Done done) {
    for (std::size_t slot = 0; slot < m_transfers.size(); ++slot) {
        Transfer& transfer = m_transfers[slot];
        if (transfer.active)
            continue;
        transfer.control = iocb{};
        // aio_data carries the slot index, which collect() and cancelAll() use to find the
        // Transfer from a completion.
        transfer.control.aio_data = slot;
        transfer.control.aio_lio_opcode = static_cast<std::uint16_t>(opcode);
        transfer.control.aio_fildes = static_cast<std::uint32_t>(fd);
        transfer.control.aio_buf = reinterpret_cast<std::uintptr_t>(buffer);
        transfer.control.aio_nbytes = size;
        // IOCB_FLAG_RESFD makes each completion add to the eventfd's counter, which wakes the
        // owner's poll.
        transfer.control.aio_flags = IOCB_FLAG_RESFD;
        transfer.control.aio_resfd = static_cast<std::uint32_t>(m_eventFd);
        iocb* controls[] = {&transfer.control};
        // If the submit fails, the slot stays free and io_submit's errno is left for the caller.
        if (ioSubmit(m_context, 1, controls) != 1)
            return false;
        transfer.done = std::move(done);
        transfer.active = true;
        return true;
    }
    // Reached only when all eight slots are active.
    errno = EBUSY;
    return false;
}

void AsyncTransfers::collect() {
    std::uint64_t count = 0;
    // This read zeroes the eventfd counter and its result does not matter. With a zero counter it
    // fails with EAGAIN instead of blocking.
    [[maybe_unused]] const ssize_t n = ::read(m_eventFd, &count, sizeof count);
    io_event events[kSlots];
    timespec now{};
    for (;;) {
        // A zero timeout only collects what has already finished, and the loop repeats until a
        // call returns none.
        const long got = ioGetEvents(m_context, 0, kSlots, events, &now);
        if (got <= 0)
            return;
        for (long i = 0; i < got; ++i) {
            Transfer& transfer = m_transfers[events[i].data];
            // The slot is freed and `done` moved out before the call, so `done` may submit a new
            // transfer, even into this same slot.
            transfer.active = false;
            Done done = std::move(transfer.done);
            if (done)
                done(events[i].res);
        }
    }
}

void AsyncTransfers::cancelAll() {
    for (Transfer& transfer : m_transfers) {
        if (!transfer.active)
            continue;
        io_event result{};
        // The result of io_cancel is ignored. Either way the transfer's completion event is
        // awaited below.
        ioCancel(m_context, &transfer.control, &result); // its completion follows
    }
    // What was cancelled or had finished is reported now; nothing of it runs later.
    timespec limit{1, 0};
    io_event events[kSlots];
    while (pending() > 0) {
        // Each wait is limited to one second. If nothing arrives, the loop stops with those slots
        // still marked active.
        const long got = ioGetEvents(m_context, 1, kSlots, events, &limit);
        if (got <= 0)
            break;
        for (long i = 0; i < got; ++i) {
            m_transfers[events[i].data].active = false;
            // Callbacks are dropped, not run, for transfers that were cancelled or had finished.
            m_transfers[events[i].data].done = nullptr;
        }
    }
}

std::size_t AsyncTransfers::pending() const {
    std::size_t count = 0;
    for (const Transfer& transfer : m_transfers)
        count += transfer.active ? 1 : 0;
    return count;
}
