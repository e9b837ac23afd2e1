// SPDX-License-Identifier: GPL-3.0-or-later
// quenlo-vmodule: a serial Bluetooth module without hardware, for trying the
// configurator and for its end-to-end tests.
#include "ModuleLog.h"
#include "ProgramOptions.h"
#include "VirtualModule.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <exception>
#include <utility>

#include <pthread.h>
#include <unistd.h>

namespace {

void printLine(const std::string& line) {
    // One call per line: lines from the module's thread never interleave.
    if (std::fputs((line + "\n").c_str(), stdout) != EOF && std::fflush(stdout) != EOF)
        return;
    // Whoever read the lines is gone (`quenlo-vmodule | head`): the module stops as on
    // SIGTERM. The SIGPIPE of the failed write stays with the writing thread, which
    // may not be the one that waits for signals, so the process gets one of its own.
    if (errno == EPIPE)
        ::kill(::getpid(), SIGPIPE);
    std::clearerr(stdout);
}

} // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    ProgramOptions options;
    try {
        options = parseProgramOptions(argc, argv);
    } catch (const UsageError& error) {
        std::fprintf(stderr, "quenlo-vmodule: %s (see --help)\n", error.what());
        return 2;
    }
    if (options.showHelp) {
        std::fputs(usageText(), stdout);
        return 0;
    }
    if (options.showVersion) {
        std::fputs(versionText().c_str(), stdout);
        return 0;
    }
    // Blocked before the module's threads exist, so only sigwait below takes them: no
    // handler runs, and every way to stop goes through the module's destructor, which
    // closes the pseudo-terminal and removes the link.
    sigset_t signals;
    sigemptyset(&signals);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGUSR1, SIGUSR2}) {
        sigaddset(&signals, signal);
    }
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    try {
        VirtualModule::Options moduleSetup = moduleOptions(options);
        moduleSetup.linkName = options.linkName;
        moduleSetup.onEvent = [](const VirtualModule::Event& event) { printLine(describe(event)); };
        VirtualModule module(std::move(moduleSetup));
        printLine(describeStart(module, options));
        if (options.stream) {
            module.startStream("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ\r\n");
            printLine("streaming to the host");
        }
        int signal = 0;
        // A power cycle is the one signal the module lives through.
        while (sigwait(&signals, &signal) == 0 && signal == SIGUSR2) {
            printLine("switched off and on: module at " + std::to_string(module.powerCycle()) +
                      " baud");
        }
        if (signal == SIGUSR1) {
            module.hangUp();
            printLine("unplugged: the device is gone");
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "quenlo-vmodule: %s\n", error.what());
        return 1;
    }
    printLine("stopped");
    return 0;
}
