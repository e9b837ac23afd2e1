// SPDX-License-Identifier: GPL-3.0-or-later
// What a test that plugs a USB device in has to wait for before it opens the new tty
// (TtyArrivals): the kernel makes the node before the character device behind it, and
// sends the tty's add uevent only after both. Shown on a cdc_acm board: an opener that
// runs at once, as a real-time thread, gets ENXIO when it opens on the node's creation
// and opens the tty when it waits for the uevent.
#include "TtyArrivals.h"
#include "GadgetLine.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <future>
#include <optional>
#include <string>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

constexpr const char* kModprobe = "/proc/sys/kernel/modprobe";

// An open that finds no character device first asks for a module for it and looks
// again, which mostly gives the prober the time to add it; without a module loader
// the open sees what is there at that moment.
class NoModuleLoader {
public:
    NoModuleLoader() {
        std::getline(std::ifstream(kModprobe), m_saved);
        std::ofstream(kModprobe) << "\n";
    }
    ~NoModuleLoader() { std::ofstream(kModprobe) << m_saved << "\n"; }
    NoModuleLoader(const NoModuleLoader&) = delete;
    NoModuleLoader& operator=(const NoModuleLoader&) = delete;

private:
    std::string m_saved;
};

// The errno of an open of /dev/<name> (0: it opened).
int openError(const std::string& name) {
    const int fd = ::open(("/dev/" + name).c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno;
    ::close(fd);
    return 0;
}

// Runs `opener` on a real-time thread, which runs ahead of the kernel's prober as soon
// as it wakes, while the board is plugged in; the board is pulled out again after.
template <class Opener> std::optional<int> openWhilePlugging(GadgetFarEnd& board, Opener opener) {
    std::packaged_task<std::optional<int>()> task(opener);
    std::future<std::optional<int>> result = task.get_future();
    std::thread thread(std::move(task));
    const sched_param realTime{.sched_priority = 50};
    EXPECT_EQ(pthread_setschedparam(thread.native_handle(), SCHED_FIFO, &realTime), 0);
    board.plug();
    thread.join();
    board.unplug();
    return result.get();
}

TEST(TtyArrivals, ATtyJustPluggedInOpensAtItsAddUeventWhereItsNodeAloneDoesNot) {
    VirtualModule module;
    const std::unique_ptr<GadgetFarEnd> board = AcmGadget::farEnd(module.devicePath(), true);
    const NoModuleLoader noLoader;
    const std::string name = "ttyACM0";

    const int created = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    ASSERT_GE(created, 0);
    ASSERT_GE(::inotify_add_watch(created, "/dev", IN_CREATE), 0);
    const std::optional<int> atNode = openWhilePlugging(*board, [&]() -> std::optional<int> {
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        alignas(inotify_event) char events[4096];
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd ready{created, POLLIN, 0};
            if (::poll(&ready, 1, 100) <= 0)
                continue;
            const ssize_t n = ::read(created, events, sizeof events);
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(events + at);
                if (event->len > 0 && event->name == name)
                    return openError(name);
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return std::nullopt;
    });
    ::close(created);
    ASSERT_TRUE(atNode) << "no /dev/" << name << " came";
    EXPECT_EQ(*atNode, ENXIO) << "the node opened before the prober had gone on";

    TtyArrivals arrivals;
    const std::optional<int> atUevent = openWhilePlugging(*board, [&]() -> std::optional<int> {
        if (!arrivals.waitFor(name, 30s))
            return std::nullopt;
        return openError(name);
    });
    ASSERT_TRUE(atUevent) << "no add uevent for " << name;
    EXPECT_EQ(*atUevent, 0) << "errno " << *atUevent << " at the add uevent";
}

} // namespace
