// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What every backend's port must do against a module, written once and run by the
// tests of each system with its own far end (see PtyLine.h and RemoteLine.h): what
// goes out arrives exactly, what comes in reaches onRxChar chunk by chunk, closing
// never hangs and delivers nothing after, and a write the line can't take ends at
// its time-out.
//
// A Line says how to reach a module on this system:
//   Module                       the module type (received(), send(), startStream(), ...)
//   module(bool answerCommands)  a module of its own, as std::unique_ptr<Module>
//   portName(const Module&)      the name the port opens it by
//   SilentLine, silentLine(), portName(const SilentLine&)
//                                a bare line whose far end never reads (a Line
//                                without one skips the write time-out)
//   kWriteTimedOut               the system's error number for a write's time-out
//   kCloseCycles                 how many connect/close cycles its closing test runs
//                                (0: a line that can't connect again at once skips it)
#include "LineText.h"
#include "PortTestBase.h"
#include "StreamPattern.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

template <class Line> class LinkScenarios : public PortTestBase {
protected:
    // The module the test talks to; the port is set to it.
    typename Line::Module& plugIn(bool answerCommands) {
        module = Line::module(answerCommands);
        port.setPort(Line::portName(*module));
        return *module;
    }

    static std::string allByteValues() {
        std::string bytes;
        for (int value = 0; value < 256; ++value)
            bytes.push_back(static_cast<char>(value));
        return bytes;
    }

    std::unique_ptr<typename Line::Module> module;
};

TYPED_TEST_SUITE_P(LinkScenarios);

TYPED_TEST_P(LinkScenarios, ProbeWrittenOnOpenArrivesExactlyAndTheAnswerIsReceived) {
    using namespace std::chrono_literals;
    auto& module = this->plugIn(true);
    int written = -1;
    this->port.onAfterOpen = [&] { written = this->port.writeStr(u"AT"); };
    this->port.open();
    EXPECT_TRUE(this->port.connected());
    EXPECT_EQ(written, 2);
    ASSERT_TRUE(this->runUntilReceived(2));
    EXPECT_EQ(module.received(), "AT") << "no terminator, nothing else";
    EXPECT_EQ(this->receivedText(), u"OK");
    // A USB chip runs what its clock makes of 9600 (a CH340 9615), framed within 1%.
    EXPECT_LE(std::abs(module.hostBaudRate() - 9600), 96) << module.hostBaudRate();
    this->port.close();
    EXPECT_TRUE(module.waitForHostOpen(false, 5s)) << "the close releases the device";
}

TYPED_TEST_P(LinkScenarios, EveryByteValuePassesUnalteredBothWays) {
    using namespace std::chrono_literals;
    auto& module = this->plugIn(false);
    const std::string all = this->allByteValues();
    this->port.open();
    std::u16string text;
    for (char16_t value = 0; value < 256; ++value)
        text.push_back(value);
    EXPECT_EQ(this->port.writeStr(text), 256);
    // Beyond U+00FF only the low eight bits go out.
    this->port.writeStr(u"\u20AC");
    ASSERT_TRUE(module.waitForReceived(all + "\xAC", 5s));
    EXPECT_EQ(module.received(), all + "\xAC");

    module.send(all);
    ASSERT_TRUE(this->runUntilReceived(256));
    EXPECT_EQ(this->receivedText(), lineBytesToText(all));
}

TYPED_TEST_P(LinkScenarios, ReplyArrivingInTwoPiecesGivesTwoChunks) {
    auto& module = this->plugIn(false);
    this->port.open();
    module.send("O");
    ASSERT_TRUE(this->ui.runUntil([&] { return this->chunks.size() == 1; }));
    module.send("K");
    ASSERT_TRUE(this->ui.runUntil([&] { return this->chunks.size() == 2; }));
    EXPECT_EQ(this->chunks, (std::vector<std::u16string>{u"O", u"K"}));
}

TYPED_TEST_P(LinkScenarios, DisconnectWhileTheModuleStreamsNeverHangsAndDeliversNothingAfter) {
    using namespace std::chrono_literals;
    if (TypeParam::kCloseCycles == 0)
        GTEST_SKIP() << "this line can't connect again right after a close";
    auto& module = this->plugIn(false);
    TComPort& port = this->port;
    UiThreadLoop& ui = this->ui;
    auto& chunks = this->chunks;
    bool closeReturned = false;
    int lateEvents = 0;
    bool closeInHandler = false;
    port.onRxChar = [&](int count) {
        if (closeReturned)
            ++lateEvents;
        chunks.push_back(port.readStr(count));
        if (closeInHandler)
            port.close();
    };
    module.startStream(std::string(kStreamPattern));
    auto longestClose = 0ms, longestOpen = 0ms;
    for (int cycle = 0; cycle < TypeParam::kCloseCycles; ++cycle) {
        closeReturned = false;
        closeInHandler = cycle % 3 == 2;
        const std::size_t chunksBefore = chunks.size();
        const auto opening = std::chrono::steady_clock::now();
        port.open();
        longestOpen = std::max(longestOpen, std::chrono::duration_cast<std::chrono::milliseconds>(
                                                std::chrono::steady_clock::now() - opening));
        ASSERT_TRUE(port.connected());
        const auto start = std::chrono::steady_clock::now();
        switch (cycle % 3) {
        case 0: {
            // Bytes are waiting, so the watch thread has an event in hand and waits
            // for this (UI) thread, which closes without running it. Not running the
            // events meanwhile keeps the bytes waiting however slowly they come.
            const auto until = std::chrono::steady_clock::now() + 10s;
            while (port.inputCount() == 0 && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(1ms);
            ASSERT_GT(port.inputCount(), 0);
            port.close();
            break;
        }
        case 1:
            ASSERT_TRUE(ui.runUntil([&] { return chunks.size() > chunksBefore; }));
            port.close();
            break;
        case 2: // a receive handler closes the port
            ASSERT_TRUE(ui.runUntil([&] { return !port.connected(); }));
            break;
        }
        longestClose = std::max(longestClose, std::chrono::duration_cast<std::chrono::milliseconds>(
                                                  std::chrono::steady_clock::now() - start));
        closeReturned = true;
        EXPECT_FALSE(port.connected());
        ui.runFor(1ms); // whatever was posted before the close runs now
    }
    module.stopStream();
    ui.runFor(20ms);
    EXPECT_EQ(lateEvents, 0);
    EXPECT_EQ(this->afterCloseCount, TypeParam::kCloseCycles);
    EXPECT_TRUE(ui.errors().empty()) << ui.errors().front();
    EXPECT_GT(this->receivedText().size(), 0u);
    // Each chunk is a run of the stream, unaltered: nothing lost or mixed inside it.
    const StreamPattern stream;
    for (const std::u16string& chunk : chunks)
        ASSERT_TRUE(stream.isRun(chunk)) << "a chunk of " << chunk.size() << " is not a run";
    this->RecordProperty("longest_close_ms", static_cast<int>(longestClose.count()));
    // An open right after a close: on a radio link it waits for the old link.
    this->RecordProperty("longest_open_ms", static_cast<int>(longestOpen.count()));
}

TYPED_TEST_P(LinkScenarios, FarEndNotReadingEndsTheWriteWithATimeOut) {
    using namespace std::chrono_literals;
    if constexpr (!requires { TypeParam::silentLine(); }) {
        GTEST_SKIP() << "this line's far end can't stop reading";
    } else {
        const auto line = TypeParam::silentLine();
        TComPort& port = this->port;
        port.setPort(TypeParam::portName(*line));
        this->limitEachWriteTo(200ms);
        port.open();
        const std::u16string flood(1 << 20, u'x');
        EXPECT_EQ(comPortError([&] { port.writeStr(flood); }),
                  "WriteFile function failed (Error: " + std::to_string(TypeParam::kWriteTimedOut) +
                      ")");
        EXPECT_TRUE(port.connected()) << "a failed write leaves the port open";
        port.close();
    }
}

REGISTER_TYPED_TEST_SUITE_P(LinkScenarios, ProbeWrittenOnOpenArrivesExactlyAndTheAnswerIsReceived,
                            EveryByteValuePassesUnalteredBothWays,
                            ReplyArrivingInTwoPiecesGivesTwoChunks,
                            DisconnectWhileTheModuleStreamsNeverHangsAndDeliversNothingAfter,
                            FarEndNotReadingEndsTheWriteWithATimeOut);
