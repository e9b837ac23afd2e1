// SPDX-License-Identifier: GPL-3.0-or-later
#include "HostSide.h"
#include "ProgramOptions.h"
#include "ProjectInfo.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Passed to posix_spawn below so that the child runs with the test's own environment.
extern char** environ;

namespace {

// Puts a program name first, where argv[0] would be, so the vector reads as a whole command line.
ProgramOptions parse(std::vector<const char*> arguments) {
    arguments.insert(arguments.begin(), "quenlo-vmodule");
    return parseProgramOptions(static_cast<int>(arguments.size()), arguments.data());
}

TEST(ProgramOptionsTest, ReadsTheCommandLine) {
    // With no options: the link is named after the program, the rate is 9600 and output is not
    // streamed.
    const ProgramOptions defaults = parse({});
    EXPECT_EQ(defaults.linkName, "quenlo-vmodule");
    EXPECT_EQ(defaults.baudRate, 9600);
    EXPECT_FALSE(defaults.stream);

    // Each option that takes a value consumes the following word; the two flags at the end take
    // none.
    const ProgramOptions chosen = parse({"--name", "bench-1", "--baud", "14400", "--quiet-gap",
                                         "80", "--stream", "--answer-in-pieces"});
    EXPECT_EQ(chosen.linkName, "bench-1");
    EXPECT_EQ(chosen.baudRate, 14400);
    EXPECT_EQ(chosen.quietGapMs, 80);
    EXPECT_TRUE(chosen.stream);
    EXPECT_TRUE(chosen.answerInPieces);
    // The command set defaults to Plain, and its names are taken in lower case only.
    EXPECT_EQ(defaults.commandSet, VirtualModule::CommandSet::Plain);
    EXPECT_EQ(parse({"--command-set", "crlf"}).commandSet, VirtualModule::CommandSet::CrLf);
    EXPECT_EQ(parse({"--command-set", "plain"}).commandSet, VirtualModule::CommandSet::Plain);
    EXPECT_EQ(parse({"--command-set", "okplus"}).commandSet, VirtualModule::CommandSet::OkPlus);
    // Each set's own options default to off. The passing lines give each one only together with
    // its set: --quoted-pin with crlf, --query-form key with okplus, --keeps-rate with the default
    // set.
    EXPECT_FALSE(defaults.quotedPin || defaults.keepsRate);
    EXPECT_EQ(defaults.queryForm, VirtualModule::QueryForm::Get);
    EXPECT_TRUE(parse({"--command-set", "crlf", "--quoted-pin"}).quotedPin);
    EXPECT_TRUE(parse({"--keeps-rate"}).keepsRate);
    EXPECT_EQ(parse({"--query-form", "key", "--command-set", "okplus"}).queryForm,
              VirtualModule::QueryForm::Key);
    // The guard time defaults to 0 and is accepted both with no command set and with crlf.
    EXPECT_EQ(defaults.guardTimeMs, 0);
    EXPECT_EQ(parse({"--guard-time", "800"}).guardTimeMs, 800);
    EXPECT_EQ(parse({"--command-set", "crlf", "--guard-time", "0"}).guardTimeMs, 0);
    EXPECT_EQ(defaults.versionQuery, VirtualModule::VersionQuery::Vers);
    EXPECT_EQ(parse({"--command-set", "okplus", "--version-query", "verr"}).versionQuery,
              VirtualModule::VersionQuery::Verr);
    EXPECT_EQ(parse({"--command-set", "okplus", "--version-query", "none"}).versionQuery,
              VirtualModule::VersionQuery::None);
    EXPECT_FALSE(defaults.okPlusCrLf || defaults.uartAtOnce);
    EXPECT_TRUE(parse({"--line-end", "crlf", "--command-set", "okplus"}).okPlusCrLf);
    EXPECT_FALSE(parse({"--command-set", "okplus", "--line-end", "none"}).okPlusCrLf);
    EXPECT_TRUE(parse({"--command-set", "crlf", "--uart-at-once"}).uartAtOnce);
    EXPECT_TRUE(parse({"--help"}).showHelp);
    EXPECT_TRUE(parse({"-h"}).showHelp);
    EXPECT_TRUE(parse({"--version"}).showVersion);
}

TEST(ProgramOptionsTest, RefusesBadCommandLines) {
    // Refused: a name that is not one plain name, a rate that is missing, zero, negative, not all
    // digits or too large, an unknown option and a stray word. Each must throw UsageError.
    std::vector<std::vector<const char*>> bad{
        {"--name", "../escape"}, {"--name", "a/b"},  {"--name", ""},
        {"--name", ".."},        {"--name"},         {"--baud", "0"},
        {"--baud", "-1"},        {"--baud", "96OO"}, {"--baud", "99999999"},
        {"--baud", ""},          {"--bogus"},        {"extra"}};
    // A missing set name, or one in the wrong case.
    bad.insert(bad.end(), {{"--command-set"}, {"--command-set", "CRLF"}, {"--command-set", ""}});
    // Each set's own options, given to another set, or with a bad value.
    bad.insert(bad.end(), {{"--quoted-pin"},
                           {"--command-set", "okplus", "--quoted-pin"},
                           {"--query-form", "key"},
                           {"--command-set", "okplus", "--query-form", "Get"},
                           {"--command-set", "okplus", "--query-form"},
                           {"--command-set", "crlf", "--keeps-rate"},
                           {"--version-query", "verr"},
                           {"--command-set", "crlf", "--version-query", "vers"},
                           {"--command-set", "okplus", "--version-query", "VERR"},
                           {"--line-end", "crlf"},
                           {"--command-set", "crlf", "--line-end", "crlf"},
                           {"--command-set", "okplus", "--line-end", "cr"},
                           {"--uart-at-once"},
                           {"--command-set", "okplus", "--uart-at-once"}});
    // The guard time must be a whole number of milliseconds: a missing value, a negative, a unit
    // suffix and 60001 are all refused.
    bad.insert(bad.end(), {{"--guard-time"},
                           {"--guard-time", "-1"},
                           {"--guard-time", "1s"},
                           {"--guard-time", "60001"}});
    for (const auto& arguments : bad) {
        // The first word is printed so that a failing case can be told apart.
        EXPECT_THROW(parse(arguments), UsageError) << arguments[0];
    }
}

// quenlo-vmodule as a child process, its stdout read line by line.
class ProgramRun {
public:
    // The child's stdout becomes the pipe's write end, and the child drops the read end. The
    // parent then closes its own write end, so end of output is seen once the child's copy is
    // gone. Otherwise nextLine would never see end of file.
    explicit ProgramRun(const std::vector<std::string>& arguments) {
        int out[2];
        EXPECT_EQ(pipe(out), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        // argv[0] is the program's path. The c_str pointers stay valid because `arguments`
        // outlives the spawn call.
        std::vector<char*> argv{const_cast<char*>(QUENLO_VMODULE_PROGRAM)};
        for (const auto& argument : arguments) {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        argv.push_back(nullptr);
        EXPECT_EQ(
            posix_spawn(&m_pid, QUENLO_VMODULE_PROGRAM, &actions, nullptr, argv.data(), environ),
            0);
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        m_out = out[0];
    }
    // Kills and reaps a child that is still running. stop and exitStatus set m_pid to -1, so a
    // child already reaped is skipped.
    ~ProgramRun() {
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        if (m_out >= 0)
            close(m_out);
    }

    // The next line, without its end; empty at end of output or after the time-out.
    std::string nextLine(std::chrono::milliseconds timeout = 5s) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            // A complete line already buffered is returned before anything more is read, so
            // several lines from one read are handed out one at a time.
            if (const auto end = m_buffer.find('\n'); end != std::string::npos) {
                std::string line = m_buffer.substr(0, end);
                m_buffer.erase(0, end + 1);
                return line;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd wait{m_out, POLLIN, 0};
            char chunk[1024];
            ssize_t n = 0;
            // A time-out, a poll error, end of output or a read error all give an empty string. A
            // partial line without its LF stays in m_buffer.
            if (left.count() <= 0 || poll(&wait, 1, static_cast<int>(left.count())) <= 0 ||
                (n = read(m_out, chunk, sizeof chunk)) <= 0) {
                return {};
            }
            m_buffer.append(chunk, static_cast<std::size_t>(n));
        }
    }

    // Sends the signal and returns the exit status (-1 when it didn't end normally).
    int stop(int signal) {
        // With signal 0 nothing is sent, and this only waits for the child to end by itself.
        kill(m_pid, signal);
        int status = 0;
        waitpid(m_pid, &status, 0);
        m_pid = -1;
        // For example, a child killed by the signal did not exit normally, so this returns -1.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // Its exit status once it has ended by itself; -1 when it ended otherwise, or
    // did not within `timeout` (an upper bound against hangs; it is killed then).
    int exitStatus(std::chrono::milliseconds timeout) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        int status = 0;
        pid_t ended = 0;
        // Checks every 10 ms without blocking until the child has ended or the deadline passes.
        while ((ended = waitpid(m_pid, &status, WNOHANG)) == 0 &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(10ms);
        if (ended == 0)
            return stop(SIGKILL), -1;
        m_pid = -1;
        // A waitpid error (-1) also gives -1.
        return ended > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    pid_t pid() const { return m_pid; }

    // Whoever read its output goes away.
    void closeOutput() {
        // With the read end closed, the child's next write to stdout finds no reader.
        close(m_out);
        m_out = -1;
    }

private:
    pid_t m_pid = -1;
    int m_out = -1;
    std::string m_buffer;
};

TEST(ProgramTest, ShowsTheConversationAndRemovesItsLinkOnExit) {
    // The process id in the name keeps concurrent test runs from sharing a link.
    const std::string name = "quenlo-vmodule-test-" + std::to_string(getpid());
    ProgramRun program({"--name", name});
    const std::string first = program.nextLine();
    // registered LINK -> DEVICE (module at 9600 baud)
    const std::string link = first.substr(11, first.find(" -> ") - 11);
    const std::string device =
        first.substr(first.find(" -> ") + 4, first.find(" (") - first.find(" -> ") - 4);
    // ASSERT, since everything after this needs a correctly parsed link.
    ASSERT_EQ(first, "registered " + link + " -> " + device + " (module at 9600 baud)");
    EXPECT_EQ(fs::path(link).filename(), name);
    // The registered link points straight at the device the line names.
    EXPECT_EQ(fs::read_symlink(link), device);
    {
        HostSide host(link);
        host.write("AT");
        // The plain set answers "AT" with "OK" and no line end.
        EXPECT_EQ(host.readCount(2, 5s), "OK");
        // A non-ASCII byte and a CR; the printed line escapes each as \x followed by two
        // upper-case hex digits.
        host.write("AT+NAME\xE4\r");
        EXPECT_EQ(host.readCount(9, 5s), "OKsetname");
    }
    EXPECT_EQ(program.nextLine(), "host opened the port (line at 9600 baud)");
    EXPECT_EQ(program.nextLine(), "received \"AT\"");
    EXPECT_EQ(program.nextLine(), "replied \"OK\"");
    EXPECT_EQ(program.nextLine(), "received \"AT+NAME\\xE4\\x0D\"");
    EXPECT_EQ(program.nextLine(), "replied \"OKsetname\"");
    EXPECT_EQ(program.nextLine(), "host closed the port");

    // SIGTERM ends it with status 0, and it prints "stopped" and removes its link.
    EXPECT_EQ(program.stop(SIGTERM), 0);
    EXPECT_EQ(program.nextLine(), "stopped");
    // symlink_status, so that a dangling link would still count as existing.
    EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
}

TEST(ProgramTest, PlaysTheOtherCommandSetAndShowsEachLineItTakes) {
    const std::string name = "quenlo-vmodule-crlf-" + std::to_string(getpid());
    ProgramRun program({"--name", name, "--command-set", "crlf"});
    const std::string first = program.nextLine();
    const std::string link = first.substr(11, first.find(" -> ") - 11);
    ASSERT_TRUE(first.ends_with(" (module at 9600 baud, commands ended by CR LF)")) << first;
    {
        HostSide host(link);
        host.write("AT");
        // In the crlf set, "AT" without its CR LF gets no reply within 300 ms.
        EXPECT_EQ(host.readUntilQuiet(300ms), "");
        host.write("\r\nAT+VERSION?\r\n");
        // 38 bytes: "OK\r\n" (4) for the held AT, now ended, then
        // "+VERSION:quenlo-vmodule-crlf\r\n" (30) and "OK\r\n" (4).
        EXPECT_EQ(host.readCount(38, 5s), "OK\r\n+VERSION:quenlo-vmodule-crlf\r\nOK\r\n");
    }
    EXPECT_EQ(program.nextLine(), "host opened the port (line at 9600 baud)");
    EXPECT_EQ(program.nextLine(), "received \"AT\"");
    // Each chunk is printed raw as it comes. After that, one "took the line" is printed for each
    // line the chunk completed, the held "AT" joined with the new CR LF first.
    EXPECT_EQ(program.nextLine(), "received \"\\x0D\\x0AAT+VERSION?\\x0D\\x0A\"");
    EXPECT_EQ(program.nextLine(), "took the line \"AT\\x0D\\x0A\"");
    EXPECT_EQ(program.nextLine(), "replied \"OK\\x0D\\x0A\"");
    EXPECT_EQ(program.nextLine(), "took the line \"AT+VERSION?\\x0D\\x0A\"");
    EXPECT_EQ(program.nextLine(), "replied \"+VERSION:quenlo-vmodule-crlf\\x0D\\x0AOK\\x0D\\x0A\"");
    EXPECT_EQ(program.nextLine(), "host closed the port");
    EXPECT_EQ(program.stop(SIGTERM), 0);
}

TEST(ProgramTest, ShowsTheFirmwaresVariantAndEachCommandItLost) {
    const std::string name = "quenlo-vmodule-variant-" + std::to_string(getpid());
    // The okplus set with its AT+VERR? variant, CR LF line ends and a 1000 ms guard time.
    ProgramRun program({"--name", name, "--command-set", "okplus", "--version-query", "verr",
                        "--line-end", "crlf", "--guard-time", "1000"});
    const std::string first = program.nextLine();
    const std::string link = first.substr(11, first.find(" -> ") - 11);
    ASSERT_TRUE(first.ends_with(" (module at 9600 baud, the OK+ command set, AT+VERR? for its "
                                "version, commands ended by CR LF, guard time 1000 ms)"))
        << first;
    {
        HostSide host(link);
        host.write("AT+VERR?\r\n");
        // 23 bytes: the 21-character version text and its CR LF.
        EXPECT_EQ(host.readCount(23, 5s), "quenlo-vmodule-okplus\r\n");
        host.write("AT\r\n");
        // Sent right after the reply, inside the 1000 ms guard time, this gets no reply and is
        // printed as lost.
        EXPECT_EQ(host.readUntilQuiet(300ms), "");
    }
    EXPECT_EQ(program.nextLine(), "host opened the port (line at 9600 baud)");
    EXPECT_EQ(program.nextLine(), "received \"AT+VERR?\\x0D\\x0A\"");
    EXPECT_EQ(program.nextLine(), "replied \"quenlo-vmodule-okplus\\x0D\\x0A\"");
    EXPECT_EQ(program.nextLine(), "received \"AT\\x0D\\x0A\" (within the guard time: lost)");
    EXPECT_EQ(program.nextLine(), "host closed the port");
    EXPECT_EQ(program.stop(SIGTERM), 0);

    // A second run may reuse the name because the first one stopped and removed its link.
    ProgramRun atOnce({"--name", name, "--command-set", "crlf", "--uart-at-once"});
    const std::string firstAtOnce = atOnce.nextLine();
    EXPECT_TRUE(firstAtOnce.ends_with(
        " (module at 9600 baud, commands ended by CR LF, the new UART rate at once)"))
        << firstAtOnce;
    EXPECT_EQ(atOnce.stop(SIGTERM), 0);
}

// Opens the port at `rate`, sends one command (printable text), reads its reply and
// closes; then checks what the program printed of it.
void exchangeOnce(ProgramRun& program, const std::string& link, int rate,
                  const std::string& command, const std::string& reply) {
    {
        // Each call opens and closes its own host, so the program prints one open and one close
        // per exchange.
        HostSide host(link, rate);
        host.write(command);
        EXPECT_EQ(host.readCount(reply.size(), 5s), reply);
    }
    // The line's rate in it is the one the module saw at the open, which may come
    // before the host set its own.
    EXPECT_TRUE(program.nextLine().starts_with("host opened the port (line at "));
    // The command and the reply are printable, so each appears unescaped inside the quotes.
    EXPECT_EQ(program.nextLine(), "received \"" + command + "\"");
    EXPECT_EQ(program.nextLine(), "replied \"" + reply + "\"");
    EXPECT_EQ(program.nextLine(), "host closed the port");
}

TEST(ProgramTest, PlaysTheOkPlusSetAndTakesItsStoredRateWhenSwitchedOffAndOn) {
    const std::string name = "quenlo-vmodule-okplus-" + std::to_string(getpid());
    ProgramRun program({"--name", name, "--command-set", "okplus", "--query-form", "key"});
    const std::string first = program.nextLine();
    const std::string link = first.substr(11, first.find(" -> ") - 11);
    ASSERT_TRUE(first.ends_with(" (module at 9600 baud, the OK+ command set)")) << first;
    // In the okplus set, AT+BAUD2 answers "OK+Set:2", while the line stays at 9600 until the
    // module is switched off and on.
    exchangeOnce(program, link, 9600, "AT+BAUD2", "OK+Set:2");
    ::kill(program.pid(), SIGUSR2);
    // After SIGUSR2 the module comes back at the stored rate, 38400 for code 2.
    EXPECT_EQ(program.nextLine(), "switched off and on: module at 38400 baud");
    // With --query-form key the rate query answers "OK+BAUD:2".
    exchangeOnce(program, link, 38400, "AT+BAUD?", "OK+BAUD:2");
    // A terminal's hang-up still ends it.
    EXPECT_EQ(program.stop(SIGHUP), 0);
}

// The link the first line names.
std::string registeredLink(ProgramRun& program) {
    const std::string first = program.nextLine();
    // Parsed the same way as in the tests above: the text between "registered " and " -> ".
    return first.substr(11, first.find(" -> ") - 11);
}

TEST(ProgramTest, EachSignalThatAsksItToEndStopsItAndRemovesItsLink) {
    // Each of these signals must end it with status 0, print "stopped" and remove the link.
    for (const int signal : {SIGINT, SIGHUP, SIGQUIT}) {
        SCOPED_TRACE(sigabbrev_np(signal));
        // The same name serves every pass, since each run removes its link before the next one
        // starts.
        const std::string name = "quenlo-vmodule-signal-" + std::to_string(getpid());
        ProgramRun program({"--name", name});
        const std::string link = registeredLink(program);
        ASSERT_TRUE(fs::is_symlink(link)) << link;
        EXPECT_EQ(program.stop(signal), 0);
        EXPECT_EQ(program.nextLine(), "stopped");
        EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
    }
}

TEST(ProgramTest, StopsAndRemovesItsLinkWhenWhoeverReadsItsOutputIsGone) {
    const std::string name = "quenlo-vmodule-reader-" + std::to_string(getpid());
    ProgramRun program({"--name", name});
    const std::string link = registeredLink(program);
    ASSERT_TRUE(fs::is_symlink(link)) << link;
    // Output is closed before the module prints anything after its first line.
    program.closeOutput();
    // The host's open is the next thing the module prints, from its own thread. A bare
    // open: the module may stop, and hang the line up, before a host could set it up.
    const int host = ::open(link.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(host, 0) << std::strerror(errno);
    // The 10 s limit only bounds a hang. A normal end is expected, with status 0.
    EXPECT_EQ(program.exitStatus(10s), 0);
    ::close(host);
    EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
}

TEST(ProgramTest, UnplugsOnSigusr1AndRefusesABadName) {
    const std::string name = "quenlo-vmodule-unplug-" + std::to_string(getpid());
    ProgramRun program({"--name", name, "--baud", "19200"});
    const std::string first = program.nextLine();
    const std::string link = first.substr(11, first.find(" -> ") - 11);
    ASSERT_TRUE(fs::is_symlink(link)) << first;
    // SIGUSR1 unplugs the module: it ends with status 0, says the device is gone and removes its
    // link.
    EXPECT_EQ(program.stop(SIGUSR1), 0);
    EXPECT_EQ(program.nextLine(), "unplugged: the device is gone");
    EXPECT_FALSE(fs::exists(fs::symlink_status(link)));

    ProgramRun refused({"--name", "../outside"});
    // A refused name gives no registered line on stdout, only end of output.
    EXPECT_EQ(refused.nextLine(), "");
    // stop(0) just waits; a refused command line ends with status 2.
    EXPECT_EQ(refused.stop(0), 2);
}

TEST(ProgramTest, PrintsItsVersionOrItsUsageAndEnds) {
    ProgramRun version({"--version"});
    // Exactly the program name and projectVersion on one line, and then end of output.
    EXPECT_EQ(version.nextLine(), std::string("quenlo-vmodule ") + projectVersion);
    EXPECT_EQ(version.nextLine(), "");
    EXPECT_EQ(version.stop(0), 0);

    ProgramRun help({"--help"});
    // rfind from position 0 returns 0 only when the line starts with the text, so this is a
    // starts-with check.
    EXPECT_EQ(help.nextLine().rfind("Usage: quenlo-vmodule ", 0), 0u);
    EXPECT_EQ(help.stop(0), 0);
}

} // namespace
