// SPDX-License-Identifier: GPL-3.0-or-later
#include "VirtualModule.h"
#include "HostSide.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// Every wait in these tests ends as soon as its condition holds, so kWait only sets how long a
// broken test takes to fail.
constexpr auto kWait = 5s;       // only an upper bound against hangs
constexpr auto kSilence = 300ms; // long enough that a reply would have come

// Every test's options start here; a 30 ms quiet gap lets each written command end quickly, and
// each test then changes single fields on top of it.
VirtualModule::Options fastOptions() {
    VirtualModule::Options options;
    options.quietGap = 30ms;
    return options;
}

// Sends a command, then the probe "AT", and returns the next replySize + 2 bytes: the
// command's reply followed by the probe's "OK". The probe's answer shows that the
// module is done with the command, so seeing that no reply came needs no fixed wait.
std::string replyThenProbe(VirtualModule& module, HostSide& host, std::string_view command,
                           std::size_t replySize) {
    // Counting from the commands already recorded lets the helper run many times on one module: on
    // the first call before is 0, so it waits for counts 1 and then 2.
    const std::size_t before = module.commands().size();
    host.write(command);
    // Waiting until the command is recorded before writing the probe keeps the two apart; written
    // within one quiet gap they would join into a single command.
    EXPECT_TRUE(module.waitForCommandCount(before + 1, kWait)) << command;
    host.write("AT");
    EXPECT_TRUE(module.waitForCommandCount(before + 2, kWait)) << command;
    // For {"AT+BAUD4", "OK9600"} this reads 6 + 2 = 8 bytes; for an ignored command replySize is
    // 0, so the two bytes read must be the probe's "OK" alone.
    return host.readCount(replySize + 2, kWait);
}

// For a module that can't understand the host: what comes back before the line is quiet.
std::string answerWhenMisheard(VirtualModule& module, HostSide& host, std::string_view command) {
    const std::size_t before = module.commands().size();
    host.write(command);
    EXPECT_TRUE(module.waitForCommandCount(before + 1, kWait)) << command;
    // No reply size is known for a misheard command, so whatever arrives before the line stays
    // quiet for kSilence is returned; the callers expect it to be empty.
    return host.readUntilQuiet(kSilence);
}

// Sends a command and reads a reply of the given size.
std::string reply(HostSide& host, std::string_view command, std::size_t size) {
    host.write(command);
    // readCount reads the given number of bytes, waiting at most kWait; bytes beyond size are left
    // for the next read.
    return host.readCount(size, kWait);
}

TEST(VirtualModuleTest, AnswersLikeAnAtModuleAndIgnoresEverythingElse) {
    VirtualModule module(fastOptions());
    HostSide host(module.devicePath());
    // The cases with an empty reply are ignored: a CR LF ending, lower case, an unknown command,
    // AT+BAUD with 9, 0 or two digits, and a NUL inside "AT" each get only the probe's OK.
    const struct {
        std::string command;
        std::string reply;
    } cases[] = {
        {"AT", "OK"},
        {"AT+NAMEquenlo one", "OKsetname"},
        {"AT+PIN0042", "OKsetPIN"},
        {"AT+BAUD4", "OK9600"},
        {"AT\r\n", ""},
        {"at", ""},
        {"ATZ", ""},
        {"AT+BAUD9", ""},
        {"AT+BAUD0", ""},
        {"AT+BAUD44", ""},
        {std::string("A\0T", 3), ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(replyThenProbe(module, host, c.command, c.reply.size()), c.reply + "OK")
            << c.command;
    }
    // After AT+BAUD4 answered OK9600, the later rejected AT+BAUD commands must leave the module at
    // 9600.
    EXPECT_EQ(module.moduleBaudRate(), 9600);
    // Each case records two commands, its own and the probe, whether or not the module answered,
    // so ignored commands are recorded too.
    EXPECT_EQ(module.commands().size(), 2 * std::size(cases));
    // AT+BAUD4 is case 3, so its command is recorded at index 2 * 3 = 6.
    EXPECT_EQ(module.commands()[6], "AT+BAUD4");
}

TEST(VirtualModuleTest, RecordsOnlyWhenNotAnswering) {
    auto options = fastOptions();
    options.answerCommands = false;
    VirtualModule module(options);
    HostSide host(module.devicePath());
    // With answerCommands off nothing is sent back, yet the raw bytes are still kept in
    // received().
    EXPECT_EQ(answerWhenMisheard(module, host, "AT"), "");
    EXPECT_EQ(module.received(), "AT");
}

TEST(VirtualModuleTest, QuietGapEndsACommand) {
    auto options = fastOptions();
    options.quietGap = 250ms;
    VirtualModule module(options);
    HostSide host(module.devicePath());

    host.write("AT");
    // 20 ms is well inside the 250 ms quiet gap, so the two writes form one command, AT+NAMEx,
    // answered with OKsetname.
    std::this_thread::sleep_for(20ms);
    host.write("+NAMEx");
    ASSERT_TRUE(module.waitForCommandCount(1, kWait));
    EXPECT_EQ(host.readCount(9, kWait), "OKsetname");
    // This write comes only after the reply was read, which is after the quiet gap had passed, so
    // it starts a second command.
    host.write("AT");
    ASSERT_TRUE(module.waitForCommandCount(2, kWait));

    EXPECT_EQ(module.commands(), (std::vector<std::string>{"AT+NAMEx", "AT"}));
    // received() holds the raw bytes of both commands run together, while commands() splits them
    // at the quiet gap.
    EXPECT_EQ(module.received(), "AT+NAMExAT");
    EXPECT_EQ(host.readCount(2, kWait), "OK");

    // clearReceived empties both the raw bytes and the list of commands.
    module.clearReceived();
    EXPECT_EQ(module.received(), "");
    EXPECT_TRUE(module.commands().empty());
}

TEST(VirtualModuleTest, AfterABaudChangeOnlyTheMatchingRateIsUnderstood) {
    VirtualModule module(fastOptions());
    HostSide host(module.devicePath(), 9600);

    // The host reads OK19200 at 9600, so the reply goes out at the old rate, and the module takes
    // the new rate only after it.
    EXPECT_EQ(reply(host, "AT+BAUD5", 7), "OK19200");
    EXPECT_EQ(module.moduleBaudRate(), 19200);

    // Host still at 9600: the command is heard as noise and gets no answer ...
    EXPECT_EQ(answerWhenMisheard(module, host, "AT"), "");
    // A misheard command gets no answer but is still recorded.
    EXPECT_EQ(module.commands().back(), "AT");
    // ... and what the module says can't be read.
    module.send("hello");
    const std::string garbled = host.readCount(5, kWait);
    EXPECT_EQ(garbled.size(), 5u);
    EXPECT_NE(garbled, "hello");
    // None of the letters of "hello" may survive: every byte sent at a rate the host doesn't share
    // must arrive changed, not just some of them.
    EXPECT_EQ(garbled.find_first_of("helo"), std::string::npos);

    host.setRate(19200);
    EXPECT_EQ(reply(host, "AT", 2), "OK");
    module.send("hello");
    EXPECT_EQ(host.readCount(5, kWait), "hello");

    // Again the reply is read at the old rate, here 19200, before the module moves to 115200.
    EXPECT_EQ(reply(host, "AT+BAUD8", 8), "OK115200");
    EXPECT_EQ(module.moduleBaudRate(), 115200);
}

VirtualModule::Options crLfOptions() {
    VirtualModule::Options options = fastOptions();
    options.commandSet = VirtualModule::CommandSet::CrLf;
    return options;
}

TEST(VirtualModuleTest, PlaysTheOtherCommandSetALineEndedByCrLfAtATime) {
    VirtualModule module(crLfOptions());
    HostSide host(module.devicePath());
    // Two lines in one write get two answers in order; an empty name is accepted, while a space
    // before CR LF, lower case and the other set's commands get ERROR:(0).
    const struct {
        std::string line;
        std::string reply;
    } cases[] = {
        {"AT\r\n", "OK\r\n"},
        {"AT+NAME=quenlo one\r\n", "OK\r\n"},
        {"AT+NAME=\r\n", "OK\r\n"},
        {"AT+PSWD=0042\r\n", "OK\r\n"},
        {"AT+VERSION?\r\n", "+VERSION:quenlo-vmodule-crlf\r\nOK\r\n"},
        {"AT+NAMEquenlo\r\n", "ERROR:(0)\r\n"}, // this program's command set
        {"AT+PIN1234\r\n", "ERROR:(0)\r\n"},
        {"AT+BAUD4\r\n", "ERROR:(0)\r\n"},
        {"AT+VERSION\r\n", "ERROR:(0)\r\n"},
        {"at\r\n", "ERROR:(0)\r\n"},
        {"AT \r\n", "ERROR:(0)\r\n"},
        {"\r\n", "ERROR:(0)\r\n"},
        {"AT\r\nAT+VERSION?\r\n", "OK\r\n+VERSION:quenlo-vmodule-crlf\r\nOK\r\n"},
    };
    for (const auto& c : cases) {
        // A reply longer than its case's would spill into the next case's.
        EXPECT_EQ(reply(host, c.line, c.reply.size()), c.reply) << c.line;
    }
    // The last case has no next case to catch extra bytes, so a quiet line closes the check.
    EXPECT_EQ(host.readUntilQuiet(kSilence), "");
    // None of these lines changes the rate, so it is still 9600.
    EXPECT_EQ(module.moduleBaudRate(), 9600);
}

TEST(VirtualModuleTest, OtherCommandSetHoldsBytesWithoutALineEndAsTheStartOfTheNextLine) {
    const struct {
        std::vector<std::string> chunks; // each a command of its own, a quiet gap apart
        std::string reply;               // to the last; none came to those before
        std::string line;                // the line the module took
    } cases[] = {
        {{"AT", "\r\n"}, "OK\r\n", "AT\r\n"},
        {{"AT", "AT\r\n"}, "ERROR:(0)\r\n", "ATAT\r\n"},
        {{"AT", "\r\nAT\r\n"}, "OK\r\nOK\r\n", "AT\r\n"},
        {{"AT\r", "\n"}, "OK\r\n", "AT\r\n"},
        {{"AT\n", "AT\r", "AT\r\n"}, "ERROR:(0)\r\n", "AT\nAT\rAT\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chunks.back());
        std::mutex mutex;
        std::vector<std::string> lines;
        auto options = crLfOptions();
        // The callback runs on the module's thread, so the lines it collects are guarded by the
        // mutex the test reads them under.
        options.onEvent = [&](const VirtualModule::Event& event) {
            if (event.kind == VirtualModule::Event::Kind::Line) {
                std::lock_guard lock(mutex);
                lines.push_back(event.bytes);
            }
        };
        VirtualModule module(options);
        HostSide host(module.devicePath());
        // Each earlier chunk lacks a full CR LF ending, so the module answers nothing to it yet
        // records it as a command.
        for (std::size_t i = 0; i + 1 < c.chunks.size(); ++i)
            EXPECT_EQ(answerWhenMisheard(module, host, c.chunks[i]), "") << c.chunks[i];
        EXPECT_EQ(reply(host, c.chunks.back(), c.reply.size()), c.reply);
        EXPECT_EQ(host.readUntilQuiet(kSilence), "");
        // commands() splits at the quiet gap and holds the chunks as written, while the line
        // passed to the callback joins them; in case 2, "AT" and "AT\r\n" become "ATAT\r\n", hence
        // ERROR:(0).
        EXPECT_EQ(module.commands(), c.chunks);
        std::lock_guard lock(mutex);
        ASSERT_FALSE(lines.empty());
        // Only the first line is checked: in case 3 a second "AT\r\n" line follows it.
        EXPECT_EQ(lines.front(), c.line);
    }
}

TEST(VirtualModuleTest, OtherCommandSetAtAnotherRateHearsNoiseThatSpoilsTheLineItJoins) {
    auto options = crLfOptions();
    options.moduleBaudRate = 38400;
    VirtualModule module(options);
    HostSide host(module.devicePath(), 9600);
    EXPECT_EQ(answerWhenMisheard(module, host, "AT\r\n"), "");
    host.setRate(38400);
    // The noise heard at 9600 is held as the start of a line, so the first correct AT\r\n joins it
    // and gets ERROR:(0); only the next one gets OK.
    EXPECT_EQ(reply(host, "AT\r\n", 11), "ERROR:(0)\r\n");
    EXPECT_EQ(reply(host, "AT\r\n", 4), "OK\r\n");
    // Its baud command sets the data mode's rate: the command mode keeps its own.
    EXPECT_EQ(reply(host, "AT+UART=9600,0,0\r\n", 4), "OK\r\n");
    EXPECT_EQ(module.moduleBaudRate(), 38400);
    // storedBaudRate shows the rate AT+UART stored, separate from the rate the module listens at.
    EXPECT_EQ(module.storedBaudRate(), 9600);
}

TEST(VirtualModuleTest, ReadsTheHostsRateExactly) {
    VirtualModule module;
    HostSide host(module.devicePath());
    // The rates rise and fall from one step to the next, so a reading left over from an earlier
    // setRate would fail.
    for (const int rate : {9600, 14400, 115200, 56000, 1200}) {
        host.setRate(rate);
        EXPECT_EQ(module.hostBaudRate(), rate);
    }
}

TEST(VirtualModuleTest, ModuleStartsAtTheChosenRate) {
    auto options = fastOptions();
    options.moduleBaudRate = 38400;
    VirtualModule module(options);
    EXPECT_EQ(module.hostBaudRate(), 38400); // the line starts out at the module's rate
    HostSide host(module.devicePath(), 9600);
    // A host opened at 9600 is misheard by a module at 38400; once the rates match, the same
    // command is answered.
    EXPECT_EQ(answerWhenMisheard(module, host, "AT"), "");
    host.setRate(38400);
    EXPECT_EQ(reply(host, "AT", 2), "OK");
}

// The kinds of event a module reported, in order, from its own thread.
class EventLog {
public:
    using Kind = VirtualModule::Event::Kind;
    // The kind is appended under the lock and the waiters are notified after it is released.
    void add(Kind kind) {
        {
            std::lock_guard lock(m_mutex);
            m_kinds.push_back(kind);
        }
        m_changed.notify_all();
    }
    // Returns once count kinds are logged or after kWait, whichever comes first, so callers
    // compare the returned list rather than assume the wait succeeded.
    std::vector<Kind> waitFor(std::size_t count) {
        std::unique_lock lock(m_mutex);
        m_changed.wait_for(lock, kWait, [&] { return m_kinds.size() >= count; });
        // A copy taken under the lock, so the caller can read it while the module keeps logging.
        return m_kinds;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Kind> m_kinds;
};

TEST(VirtualModuleTest, TellsWhetherTheHostHasThePortOpen) {
    EventLog log;
    auto options = fastOptions();
    options.onEvent = [&](const VirtualModule::Event& event) { log.add(event.kind); };
    VirtualModule module(options);
    EXPECT_FALSE(module.hostHasOpen());
    // Nobody listens: the bytes are lost, not kept for the next open.
    module.send("stale");
    {
        HostSide host(module.devicePath());
        EXPECT_TRUE(module.waitForHostOpen(true, kWait));
        EXPECT_EQ(reply(host, "AT", 2), "OK");
    }
    EXPECT_TRUE(module.waitForHostOpen(false, kWait));
    // A close and an open quicker than the module's thread looks would show as no change.
    EXPECT_EQ(log.waitFor(4).size(), 4u);
    HostSide again(module.devicePath());
    EXPECT_TRUE(module.waitForHostOpen(true, kWait));
    EXPECT_EQ(reply(again, "AT", 2), "OK");
    again.close();
    EXPECT_TRUE(module.waitForHostOpen(false, kWait));

    using Kind = EventLog::Kind;
    // The stale send before any open adds no event, so the log starts with HostOpened; each
    // session then adds its AT command, the reply and the close.
    const std::vector<Kind> expected{Kind::HostOpened, Kind::Command,    Kind::Reply,
                                     Kind::HostClosed, Kind::HostOpened, Kind::Command,
                                     Kind::Reply,      Kind::HostClosed};
    EXPECT_EQ(log.waitFor(expected.size()), expected);
}

TEST(VirtualModuleTest, HangUpLooksLikeAnUnplug) {
    const fs::path folder =
        fs::temp_directory_path() / ("vmodule-hangup-" + std::to_string(getpid()));
    auto options = fastOptions();
    options.linkName = "unplugged";
    options.runtimeDir = folder.string();
    VirtualModule module(options);
    // The link is made when the module is constructed, before any host opens it.
    ASSERT_TRUE(fs::is_symlink(module.linkPath()));
    HostSide host(module.devicePath());
    ASSERT_TRUE(module.waitForHostOpen(true, kWait));

    module.hangUp();

    // After hangUp the host's end behaves like an unplugged device: poll reports POLLHUP, read
    // gives end of file, and write and FIONREAD fail with EIO.
    pollfd wait{host.fd(), POLLIN, 0};
    ASSERT_EQ(poll(&wait, 1, 1000), 1);
    EXPECT_NE(wait.revents & POLLHUP, 0);
    char byte = 0;
    EXPECT_EQ(read(host.fd(), &byte, 1), 0); // end of file
    // Cleared so that the check reads the error this write set, not an earlier one.
    errno = 0;
    EXPECT_EQ(::write(host.fd(), "AT", 2), -1);
    EXPECT_EQ(errno, EIO);
    int waiting = 0;
    EXPECT_EQ(ioctl(host.fd(), FIONREAD, &waiting), -1);
    EXPECT_EQ(errno, EIO);

    // symlink_status looks at the link itself, so even a link left dangling would be found; the
    // test requires it to be gone.
    EXPECT_FALSE(fs::exists(fs::symlink_status(folder / "unplugged")));
    EXPECT_FALSE(module.hostHasOpen());
    // Sending after hangUp is an error the module reports by throwing.
    EXPECT_THROW(module.send("x"), std::logic_error);
    // Runs only when the ASSERTs above passed, since a failed ASSERT leaves the test early.
    fs::remove_all(folder);
}

TEST(VirtualModuleTest, SendsInPieces) {
    VirtualModule module(fastOptions());
    HostSide host(module.devicePath());
    ASSERT_TRUE(module.waitForHostOpen(true, kWait));
    // Pieces of 1 byte with 200 ms between them.
    module.sendInPieces("OK", 1, 200ms);
    // The first read can only see the first piece.
    EXPECT_EQ(host.readCount(1, kWait), "O");
    EXPECT_EQ(host.readCount(1, kWait), "K");
}

TEST(VirtualModuleTest, RepliesInPiecesWhenAsked) {
    auto options = fastOptions();
    // replyPieceSize and replyPause apply the same splitting to replies to commands.
    options.replyPieceSize = 1;
    options.replyPause = 200ms;
    VirtualModule module(options);
    HostSide host(module.devicePath());
    host.write("AT");
    EXPECT_EQ(host.readCount(1, kWait), "O");
    EXPECT_EQ(host.readCount(1, kWait), "K");
}

TEST(VirtualModuleTest, StreamsARepeatedPattern) {
    VirtualModule module(fastOptions());
    HostSide host(module.devicePath());
    ASSERT_TRUE(module.waitForHostOpen(true, kWait));
    const std::string pattern = "0123456789";
    // 100000 bytes are 10000 copies of the 10-byte pattern.
    module.startStream(pattern, 100000);
    const std::string got = host.readCount(100000, kWait);
    ASSERT_EQ(got.size(), 100000u);
    for (std::size_t i = 0; i < got.size(); ++i) {
        // i % 10 requires the stream to start at the pattern's first byte and repeat without gaps.
        ASSERT_EQ(got[i], pattern[i % pattern.size()]) << "at " << i;
    }
    // The host may hold the last bytes before the module's thread has counted them.
    const auto deadline = std::chrono::steady_clock::now() + kWait;
    while (module.streamedBytes() < 100000u && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_EQ(module.streamedBytes(), 100000u);
}

TEST(VirtualModuleTest, StoppingAStreamTheHostDoesNotReadNeverHangs) {
    // Held by unique_ptr so the destructor can be run at a chosen point through reset().
    auto module = std::make_unique<VirtualModule>(fastOptions());
    HostSide host(module->devicePath());
    ASSERT_TRUE(module->waitForHostOpen(true, kWait));
    module->startStream("xyz");
    // Waits until the stream has written its first bytes.
    while (module->streamedBytes() == 0) {
        std::this_thread::sleep_for(1ms);
    }
    std::this_thread::sleep_for(100ms); // the terminal's buffer is full by now
    // stopStream has to return even though the stream's writes are blocked on a host that doesn't
    // read.
    module->stopStream();
    const std::size_t streamed = module->streamedBytes();
    EXPECT_GT(streamed, 0u);
    std::this_thread::sleep_for(50ms);
    // An unchanged count 50 ms later shows the stream's thread is no longer writing.
    EXPECT_EQ(module->streamedBytes(), streamed);

    module->startStream("xyz"); // and the destructor stops an endless one
    // The destructor runs with an endless stream going and no reader, and the test passes only if
    // it returns.
    module.reset();
}

} // namespace
