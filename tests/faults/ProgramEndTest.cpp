// SPDX-License-Identifier: GPL-3.0-or-later
// The ways the program can end while it holds the port: asked by the system (a
// signal, the X server going), a fatal signal, exit() and std::terminate() from
// inside. After each the port is closed and the tty's exclusive mode is gone, so the
// next open, by a user who is not root too, works. The program is
// fault_window_program (runProgram(), connected before its loop) as a process of its
// own, with the module on a real pseudo-terminal.
#include "ExclusiveMode.h"
#include "FaultModules.h"
#include "OtherProgram.h"
#include "PrivateDesktop.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

constexpr uid_t kNobody = 65534;

class ProgramEnd : public ::testing::Test {
protected:
    // The program, connected to the module; `way` as fault_window_program takes it.
    std::unique_ptr<OtherProgram> startConnected(const std::string& way = {},
                                                 std::vector<std::string> environment = {}) {
        std::vector<std::string> arguments{module.devicePath()};
        if (!way.empty())
            arguments.push_back(way);
        auto program = std::make_unique<OtherProgram>(
            ProgramStart{QUENLO_WINDOW_PROGRAM, arguments, std::nullopt, std::move(environment)});
        EXPECT_EQ(program->nextLine(30s), "connected");
        EXPECT_TRUE(module.waitForReceived("AT", 10s)) << "the probe did not come";
        return program;
    }

    // The port is closed and any user may open it again.
    void expectPortLeftFree() {
        EXPECT_TRUE(module.waitForHostOpen(false, 10s));
        EXPECT_FALSE(exclusiveModeSet(module.devicePath())) << "the exclusive mode was left set";
        if (::geteuid() != 0)
            return;
        // Root is never refused by the exclusive mode; a user who is not root is.
        ASSERT_EQ(::chown(module.devicePath().c_str(), kNobody, kNobody), 0);
        OtherProgram user(module.devicePath(), {"open", "close"}, kNobody);
        EXPECT_EQ(user.linesUntilEnd(10s), std::vector<std::string>(2, "ok"));
        EXPECT_EQ(user.exitStatus(10s), 0);
    }

    // exit() leaves the window's objects (and the font library's caches with them)
    // alive: a leak check at exit, in a sanitizer build, would take them for leaks.
    static std::string noLeakCheckAtExit() {
        const char* options = std::getenv("ASAN_OPTIONS");
        return std::string("ASAN_OPTIONS=") + (options != nullptr ? options : "") +
               ":detect_leaks=0";
    }

    VirtualModule module{quietModule()};
};

class ProgramEndOnRequest : public ProgramEnd, public ::testing::WithParamInterface<int> {};

TEST_P(ProgramEndOnRequest, ClosesThePortAndQuitsNormally) {
    const auto program = startConnected();
    program->sendSignal(GetParam());
    const std::optional<int> status = program->waitStatus(30s);
    EXPECT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0)
        << describeWaitStatus(status);
    expectPortLeftFree();
}

INSTANTIATE_TEST_SUITE_P(TerminalAndSession, ProgramEndOnRequest,
                         ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

class ProgramEndByFatalSignal : public ProgramEnd, public ::testing::WithParamInterface<int> {};

TEST_P(ProgramEndByFatalSignal, StillEndsTheExclusiveModeAndDiesOfTheSignal) {
    const auto program = startConnected();
    program->sendSignal(GetParam());
    const std::optional<int> status = program->waitStatus(30s);
    EXPECT_TRUE(status && WIFSIGNALED(*status) && WTERMSIG(*status) == GetParam())
        << describeWaitStatus(status);
    expectPortLeftFree();
}

INSTANTIATE_TEST_SUITE_P(FromOutside, ProgramEndByFatalSignal,
                         ::testing::Values(SIGQUIT, SIGABRT, SIGUSR1, SIGALRM),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

TEST_F(ProgramEnd, ExitFromInsideTheLoopLeavesThePortFree) {
    const auto program = startConnected("exit", {noLeakCheckAtExit()});
    const std::optional<int> status = program->waitStatus(30s);
    EXPECT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 1)
        << describeWaitStatus(status);
    expectPortLeftFree();
}

TEST_F(ProgramEnd, TerminateLeavesThePortFree) {
    const auto program = startConnected("terminate");
    const std::optional<int> status = program->waitStatus(30s);
    EXPECT_TRUE(status && WIFSIGNALED(*status) && WTERMSIG(*status) == SIGABRT)
        << describeWaitStatus(status);
    expectPortLeftFree();
}

TEST_F(ProgramEnd, ACrashLeavesThePortFree) {
    const auto program = startConnected("fault");
    const std::optional<int> status = program->waitStatus(30s);
    // A sanitizer build reports the fault and aborts; otherwise the fault ends it.
    EXPECT_TRUE(status && WIFSIGNALED(*status) &&
                (WTERMSIG(*status) == SIGSEGV || WTERMSIG(*status) == SIGABRT))
        << describeWaitStatus(status);
    expectPortLeftFree();
}

TEST_F(ProgramEnd, TheXServerGoingEndsTheProgramAndLeavesThePortFree) {
    const PrivateDesktop desktop;
    std::vector<std::string> environment = desktop.environment();
    environment.insert(environment.end(), {"QT_QPA_PLATFORM=xcb", noLeakCheckAtExit()});
    const auto program = startConnected({}, environment);
    desktop.killXServer();
    const std::optional<int> status = program->waitStatus(30s);
    // Qt ends the program with exit(1) when its X connection breaks.
    EXPECT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 1)
        << describeWaitStatus(status);
    expectPortLeftFree();
}

} // namespace
