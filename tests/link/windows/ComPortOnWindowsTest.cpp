// SPDX-License-Identifier: GPL-3.0-or-later
// The port over the Windows backend, against a virtual module reached as a COM port
// (under Wine: a pseudo-terminal on the Linux side). What goes out arrives exactly,
// what comes in reaches onRxChar chunk by chunk, closing never hangs, and a module
// that goes away closes the port with the system's error.
#include "LineText.h"
#include "PortTestBase.h"
#include "RemoteModule.h"
#include "SerialDevice.h"

#include <chrono>
#include <regex>
#include <thread>

using namespace std::chrono_literals;

namespace {

// COM1 is often a real port and COM9 is kept missing; these are the test lines.
constexpr const char* modulePort = "COM7";

std::string allByteValues() {
    std::string bytes;
    for (int value = 0; value < 256; ++value)
        bytes.push_back(static_cast<char>(value));
    return bytes;
}

class WindowsLink : public PortTestBase {
protected:
    explicit WindowsLink(RemoteModule::Options options = {}) : module(modulePort, options) {
        port.setPort(module.portName());
    }
    static RemoteModule::Options recordOnly() {
        RemoteModule::Options options;
        options.answerCommands = false;
        return options;
    }
    RemoteModule module;
};

class QuietWindowsLink : public WindowsLink {
protected:
    QuietWindowsLink() : WindowsLink(recordOnly()) {}
};

class PiecesWindowsLink : public WindowsLink {
protected:
    PiecesWindowsLink() : WindowsLink(pieces()) {}
    static RemoteModule::Options pieces() {
        RemoteModule::Options options;
        options.replyPieceSize = 1;
        options.replyPause = 150ms;
        return options;
    }
};

} // namespace

TEST(WindowsDevicePath, PortNamesAreDevicesInTheDeviceNamespace) {
    EXPECT_EQ(serialDevicePath("COM1"), "\\\\.\\COM1");
    EXPECT_EQ(serialDevicePath("COM10"), "\\\\.\\COM10");
    EXPECT_EQ(serialDevicePath("\\\\.\\COM3"), "\\\\.\\COM3");
}

TEST(WindowsOpen, MissingPortNamesTheSystemError) {
    TComPort port;
    port.setPort("COM9");
    EXPECT_EQ(comPortError([&] { port.open(); }), "Unable to open com port (Error: 2)");
    EXPECT_FALSE(port.connected());
}

TEST_F(WindowsLink, ProbeWrittenOnOpenArrivesExactlyAndTheAnswerIsReceived) {
    int written = -1;
    port.onAfterOpen = [&] { written = port.writeStr(u"AT"); };
    port.open();
    EXPECT_TRUE(port.connected());
    EXPECT_EQ(written, 2);
    ASSERT_TRUE(runUntilReceived(2));
    EXPECT_EQ(module.received(), "AT") << "no terminator, nothing else";
    EXPECT_EQ(receivedText(), u"OK");
    EXPECT_EQ(module.hostBaudRate(), 9600);
    port.close();
    EXPECT_TRUE(module.waitForHostOpen(false, 5s)) << "the close releases the device";
}

TEST_F(QuietWindowsLink, EveryByteValuePassesUnalteredBothWays) {
    port.open();
    std::u16string text;
    for (char16_t value = 0; value < 256; ++value)
        text.push_back(value);
    EXPECT_EQ(port.writeStr(text), 256);
    ASSERT_TRUE(module.waitForReceived(allByteValues(), 5s));
    EXPECT_EQ(module.received(), allByteValues());

    module.send(allByteValues());
    ASSERT_TRUE(runUntilReceived(256));
    EXPECT_EQ(receivedText(), lineBytesToText(allByteValues()));
}

TEST_F(PiecesWindowsLink, ReplyArrivingInPiecesGivesOneChunkPerPiece) {
    port.onAfterOpen = [&] { port.writeStr(u"AT"); };
    port.open();
    ASSERT_TRUE(runUntilReceived(2));
    EXPECT_EQ(chunks, (std::vector<std::u16string>{u"O", u"K"}));
}

TEST_F(QuietWindowsLink, DisconnectWhileTheModuleStreamsNeverHangsAndDeliversNothingAfter) {
    bool closeReturned = false;
    int lateEvents = 0;
    port.onRxChar = [&](int count) {
        if (closeReturned)
            ++lateEvents;
        chunks.push_back(port.readStr(count));
    };
    module.startStream("0123456789");
    constexpr int cycles = 60;
    auto longestClose = 0ms;
    for (int cycle = 0; cycle < cycles; ++cycle) {
        closeReturned = false;
        const std::size_t chunksBefore = chunks.size();
        port.open();
        ASSERT_TRUE(port.connected());
        // Half the cycles close with an event in hand, half while the watch waits.
        if (cycle % 2 == 0) {
            ASSERT_TRUE(ui.runUntil([&] { return chunks.size() > chunksBefore; }));
        }
        const auto start = std::chrono::steady_clock::now();
        port.close();
        longestClose = std::max(longestClose, std::chrono::duration_cast<std::chrono::milliseconds>(
                                                  std::chrono::steady_clock::now() - start));
        closeReturned = true;
        ASSERT_FALSE(port.connected());
        ui.runFor(5ms);
    }
    module.stopStream();
    EXPECT_EQ(lateEvents, 0);
    EXPECT_TRUE(ui.errors().empty()) << ui.errors().front();
    EXPECT_GT(receivedText().size(), 0u);
    // Each chunk is a run of the pattern, unaltered: nothing lost or mixed inside it.
    for (const std::u16string& chunk : chunks) {
        for (std::size_t i = 1; i < chunk.size(); ++i) {
            ASSERT_EQ(chunk[i], u'0' + (chunk[i - 1] - u'0' + 1) % 10) << "at " << i;
        }
    }
    RecordProperty("longest_close_ms", static_cast<int>(longestClose.count()));
}

TEST_F(QuietWindowsLink, UnplugWhileConnectedClosesThePortAndReportsTheFailure) {
    std::size_t errorsAtClose = 99;
    port.onAfterClose = [&] {
        ++afterCloseCount;
        errorsAtClose = ui.errors().size();
    };
    port.open();
    module.send("last words");
    ASSERT_TRUE(runUntilReceived(10));
    module.hangUp();
    ASSERT_TRUE(ui.runUntil([&] { return !ui.errors().empty(); }));
    ASSERT_EQ(ui.errors().size(), 1u);
    RecordProperty("error", ui.errors().front());
    EXPECT_TRUE(std::regex_match(ui.errors().front(),
                                 std::regex("(ReadFile|ClearCommError) function failed "
                                            "\\(Error: [1-9][0-9]*\\)")))
        << ui.errors().front();
    EXPECT_FALSE(port.connected());
    EXPECT_EQ(afterCloseCount, 1);
    EXPECT_EQ(errorsAtClose, 0u) << "onAfterClose comes before the error is thrown";
    ui.runFor(100ms);
    EXPECT_EQ(ui.errors().size(), 1u);
    EXPECT_EQ(receivedText(), u"last words");
}

TEST(WindowsWrite, FarEndNotReadingEndsTheWriteWithATimeOut) {
    RemoteModule::Options silent;
    silent.silentLine = true;
    RemoteModule line(modulePort, silent);
    TComPort port;
    port.setPort(line.portName());
    TComSettings settings;
    settings.writeTotalConstant = 200ms;
    settings.writeTotalMultiplier = 0ms;
    port.setSettings(settings);
    port.open();
    const std::u16string flood(1 << 20, u'x');
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(comPortError([&] { port.writeStr(flood); }),
              "WriteFile function failed (Error: 1460)");
    EXPECT_LT(std::chrono::steady_clock::now() - start, 30s) << "the write ends";
    EXPECT_TRUE(port.connected()) << "a failed write leaves the port open";
    port.close();
}
