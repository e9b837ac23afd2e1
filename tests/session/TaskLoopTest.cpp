// SPDX-License-Identifier: GPL-3.0-or-later
#include "TaskLoop.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

// Turns a duration into a deadline on the loop's own clock.
auto in(std::chrono::milliseconds duration) {
    return TaskLoop::Clock::now() + duration;
}

TEST(TaskLoop, RunsTasksFromOtherThreadsOnItsOwnThreadInOrder) {
    TaskLoop loop;
    const TComPort::Poster post = loop.poster();
    std::vector<int> ran;
    const auto loopThread = std::this_thread::get_id();
    // Tasks posted from another thread run on the thread that calls runUntil, so ran is touched
    // only there.
    std::thread poster([&] {
        for (int i = 0; i < 100; ++i)
            post([&ran, i, loopThread] {
                EXPECT_EQ(std::this_thread::get_id(), loopThread);
                ran.push_back(i);
            });
    });
    // runUntil returns Done as soon as the condition holds, well before the 10s deadline.
    EXPECT_EQ(loop.runUntil([&] { return ran.size() == 100; }, in(10s)), TaskLoop::Outcome::Done);
    poster.join();
    // poster has been joined, so all 100 tasks were posted; they must have run in the order they
    // were posted.
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(ran[static_cast<std::size_t>(i)], i);
}

TEST(TaskLoop, TimesOutWhenNothingComesAndHandsATasksErrorToItsCaller) {
    TaskLoop loop;
    // With nothing posted and a condition that never holds, the wait ends at its deadline.
    EXPECT_EQ(loop.runUntil([] { return false; }, in(30ms)), TaskLoop::Outcome::TimedOut);
    loop.poster()([] { throw std::runtime_error("from a task"); });
    // An exception thrown by a task comes out of runUntil to its caller.
    EXPECT_THROW(loop.runUntil([] { return false; }, in(10s)), std::runtime_error);
    // The loop goes on after it.
    bool ran = false;
    loop.poster()([&] { ran = true; });
    EXPECT_EQ(loop.runUntil([&] { return ran; }, in(10s)), TaskLoop::Outcome::Done);
}

// The ends of the clock's range: min() is how a caller says "at once", max() "no end".
TEST(TaskLoop, DeadlinesAtTheEndsOfTheClocksRangeWaitNotAtAllOrUntilATaskComes) {
    TaskLoop loop;
    const auto started = TaskLoop::Clock::now();
    // A min() deadline returns TimedOut without waiting; 30s is only a generous bound for a slow
    // machine.
    EXPECT_EQ(loop.runUntil([] { return false; }, TaskLoop::Clock::time_point::min()),
              TaskLoop::Outcome::TimedOut);
    EXPECT_LT(TaskLoop::Clock::now() - started, 30s);

    bool ran = false;
    const TComPort::Poster post = loop.poster();
    std::thread poster([&] {
        std::this_thread::sleep_for(50ms);
        post([&] { ran = true; });
    });
    // A max() deadline waits only for the posted task, with no deadline arithmetic cutting it
    // short.
    EXPECT_EQ(loop.runUntil([&] { return ran; }, TaskLoop::Clock::time_point::max()),
              TaskLoop::Outcome::Done);
    poster.join();
}

TEST(TaskLoop, StopFromAnotherThreadEndsAWaitAtOnceAndEveryLaterOne) {
    TaskLoop loop;
    const auto started = TaskLoop::Clock::now();
    std::thread stopper([&] {
        std::this_thread::sleep_for(50ms);
        loop.stop();
    });
    // A stop from another thread ends this 60s wait within the 30s bound.
    EXPECT_EQ(loop.runUntil([] { return false; }, in(60s)), TaskLoop::Outcome::Stopped);
    stopper.join();
    EXPECT_LT(TaskLoop::Clock::now() - started, 30s);
    EXPECT_TRUE(loop.stopped());
    bool ran = false;
    loop.poster()([&] { ran = true; });
    // After a stop, every later wait returns Stopped at once, and tasks posted then don't run.
    EXPECT_EQ(loop.runUntil([] { return false; }, in(10s)), TaskLoop::Outcome::Stopped);
    EXPECT_FALSE(ran);
}

TEST(TaskLoop, APosterThatOutlivesItsLoopDropsTasks) {
    // A poster copied out of a loop can still be called after the loop is gone, but the task never
    // runs.
    TComPort::Poster post;
    {
        TaskLoop loop;
        post = loop.poster();
    }
    bool ran = false;
    post([&] { ran = true; });
    EXPECT_FALSE(ran);
}

} // namespace
