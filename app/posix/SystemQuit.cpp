// SPDX-License-Identifier: GPL-3.0-or-later
// POSIX signals. A signal handler may only make async-signal-safe calls, so the
// requests to end go through a self-pipe into the message loop (QSocketNotifier),
// and the handler of a fatal signal does nothing but end the exclusive modes (atomic
// loads and ioctl()), put the signal's earlier action back and let it happen.
#include "SystemQuit.h"

#include "ExclusiveModes.h"
#include "SystemError.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <stdexcept>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Asking the program to end: kill's default, Ctrl+C, and the terminal or session going.
constexpr int kQuitSignals[] = {SIGTERM, SIGINT, SIGHUP};

// Every other signal whose default ends the program (SIGKILL and SIGSTOP can't be caught).
std::vector<int> fatalSignals() {
    std::vector<int> fatal{SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,  SIGFPE,
                           SIGSEGV, SIGSYS,  SIGXCPU, SIGXFSZ, SIGALRM, SIGVTALRM,
                           SIGPROF, SIGUSR1, SIGUSR2, SIGPOLL};
#ifdef SIGSTKFLT
    fatal.push_back(SIGSTKFLT);
#endif
#ifdef SIGPWR
    fatal.push_back(SIGPWR);
#endif
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal)
        fatal.push_back(signal);
    return fatal;
}

// Read by the handlers; written only while no handler of ours is installed.
int requestPipe[2] = {-1, -1};
struct sigaction earlierAction[NSIG];

void onQuitSignal(int) {
    const int savedErrno = errno;
    const char request = 1;
    // A full pipe holds a request already.
    [[maybe_unused]] const ssize_t n = ::write(requestPipe[1], &request, 1);
    errno = savedErrno;
}

bool isFault(int signal, const siginfo_t* info) {
    const bool faultSignal =
        signal == SIGSEGV || signal == SIGBUS || signal == SIGILL || signal == SIGFPE;
    return faultSignal && info != nullptr && info->si_code > 0;
}

void onFatalSignal(int signal, siginfo_t* info, void*) {
    const int savedErrno = errno;
    ExclusiveModes::endAll();
    ::sigaction(signal, &earlierAction[signal], nullptr);
    // A fault comes again when the handler returns, now to the earlier action (a
    // sanitizer's report, or the core dump); a signal sent is sent again and, blocked
    // until then, arrives as the handler returns.
    if (!isFault(signal, info))
        ::raise(signal);
    errno = savedErrno;
}

// Installs `handler` for `signal` unless the signal is ignored (nohup, a parent's
// choice), and returns whether it did.
bool takeOver(int signal, const struct sigaction& handler) {
    if (::sigaction(signal, nullptr, &earlierAction[signal]) != 0)
        return false;
    if (earlierAction[signal].sa_handler == SIG_IGN)
        return false;
    return ::sigaction(signal, &handler, nullptr) == 0;
}

bool inUse = false;

} // namespace

struct SystemQuit::Requests {
    std::vector<int> takenOver;
    std::unique_ptr<QSocketNotifier> notifier;
};

SystemQuit::SystemQuit(std::function<void()> quit) : m_requests(std::make_unique<Requests>()) {
    if (inUse)
        throw std::logic_error("only one SystemQuit at a time");
    if (::pipe2(requestPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        throwErrno("pipe2");
    inUse = true;

    m_requests->notifier = std::make_unique<QSocketNotifier>(requestPipe[0], QSocketNotifier::Read);
    QObject::connect(m_requests->notifier.get(), &QSocketNotifier::activated,
                     m_requests->notifier.get(), [quit = std::move(quit)] {
                         char requests[64];
                         while (::read(requestPipe[0], requests, sizeof requests) > 0) {
                         }
                         quit();
                     });

    struct sigaction quitAction {};
    quitAction.sa_handler = onQuitSignal;
    quitAction.sa_flags = SA_RESTART;
    sigemptyset(&quitAction.sa_mask);
    for (const int signal : kQuitSignals) {
        if (takeOver(signal, quitAction))
            m_requests->takenOver.push_back(signal);
    }

    struct sigaction fatalAction {};
    fatalAction.sa_sigaction = onFatalSignal;
    fatalAction.sa_flags = SA_SIGINFO | SA_RESTART;
    sigemptyset(&fatalAction.sa_mask);
    for (const int signal : fatalSignals()) {
        if (takeOver(signal, fatalAction))
            m_requests->takenOver.push_back(signal);
    }

    // A write into a closed pipe or socket (standard error gone with its terminal, the
    // X server's socket) fails with EPIPE instead of ending the program unseen.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    if (takeOver(SIGPIPE, ignore))
        m_requests->takenOver.push_back(SIGPIPE);
}

SystemQuit::~SystemQuit() {
    for (const int signal : m_requests->takenOver)
        ::sigaction(signal, &earlierAction[signal], nullptr);
    m_requests->notifier.reset();
    ::close(requestPipe[0]);
    ::close(requestPipe[1]);
    requestPipe[0] = requestPipe[1] = -1;
    inUse = false;
}
