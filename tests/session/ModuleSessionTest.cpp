// SPDX-License-Identifier: GPL-3.0-or-later
#include "ModuleCommands.h"
#include "ModuleConversation.h"
#include "VirtualModule.h"

#include <gtest/gtest.h>

#include <thread>

using namespace std::chrono_literals;
using Outcome = ModuleConversation::Reply::Outcome;

namespace {

// A session on a conversation, with every refusal it says kept.
class SessionOverModule : public ::testing::Test {
protected:
    // Each test gets its own virtual module, and every message the conversation reports is kept in
    // said so that tests can compare them.
    explicit SessionOverModule(VirtualModule::Options options = {})
        : module(std::move(options)),
          conversation(loop, [this](std::u16string_view message) { said.emplace_back(message); }) {}

    void open() {
        conversation.open(module.devicePath(), TComSettings{});
        // Opening sends the AT probe, and waiting for it means later checks see the module after
        // the probe. A failed ASSERT here ends only this helper, not the test.
        ASSERT_TRUE(module.waitForReceived("AT", 5s));
    }

    // What the module got after the probe, once it had time to get anything.
    std::string receivedAfterProbe() {
        std::this_thread::sleep_for(150ms);
        // substr(2) drops the two bytes of the AT probe that open() waited for.
        return module.received().substr(2);
    }

    // The first argument is the time-out and the second is the pause after which a reply is taken
    // as whole, as the Silent and in-pieces tests below bear out.
    ModuleConversation::Reply reply() { return conversation.awaitReply(2s, 100ms); }

    // Members are built in declaration order, so the module and loop exist before the conversation
    // that uses them.
    VirtualModule module;
    TaskLoop loop;
    ModuleConversation conversation;
    std::vector<std::u16string> said;
};

TEST_F(SessionOverModule, ProbesOnOpenAndTakesTheReplyWholeAfterItsPause) {
    open();
    const ModuleConversation::Reply answer = reply();
    EXPECT_EQ(answer.outcome, Outcome::Answered);
    EXPECT_EQ(answer.text, u"OK");
}

TEST_F(SessionOverModule, TheLinkCheckOnAClosedPortSaysNotConnectedAndSendsNothing) {
    // A session on a port that is not yet open reports kNotConnected once and sends nothing. After
    // open() the same check passes without adding a message.
    ModuleSession session(conversation.port(),
                          [this](std::u16string_view message) { said.emplace_back(message); });
    EXPECT_FALSE(session.linkIsOpen());
    EXPECT_EQ(said, std::vector<std::u16string>{ModuleCommands::kNotConnected});
    open();
    EXPECT_TRUE(session.linkIsOpen());
    EXPECT_EQ(said.size(), 1U);
    EXPECT_EQ(receivedAfterProbe(), "");
}

TEST(ModuleSessionChecks, RefuseWhatTheOwnSetCantTakeAndPassTheRest) {
    const struct {
        // Each check returns null for input it accepts, or else the refusal it gives. Names pass
        // up to U+00FF and fail at U+0100. PINs pass up to 2147483647 and fail at 2147483648, on
        // non-digits and when empty.
        const char16_t* (*check)(std::u16string_view);
        std::u16string input;
        const char16_t* refusal;
    } cases[] = {
        {&ModuleSession::nameRefusal, u"BTNAME", nullptr},
        {&ModuleSession::nameRefusal, u"", nullptr},
        {&ModuleSession::nameRefusal, u"M\u00FCller", nullptr},
        {&ModuleSession::nameRefusal, u"caf\u00E9\u0100", ModuleCommands::kNameNotLatin1},
        {&ModuleSession::pinRefusal, u"0000", nullptr},
        {&ModuleSession::pinRefusal, u"2147483647", nullptr},
        {&ModuleSession::pinRefusal, u"2147483648", ModuleCommands::kPinNotANumber},
        {&ModuleSession::pinRefusal, u"BTPIN", ModuleCommands::kPinNotANumber},
        {&ModuleSession::pinRefusal, u"", ModuleCommands::kPinNotANumber},
    };
    for (const auto& each : cases) {
        const char16_t* refusal = each.check(each.input);
        // Null pointers are turned into empty strings so that the two can be compared. The failing
        // input is printed with each char16_t narrowed to char.
        EXPECT_EQ(refusal == nullptr ? std::u16string() : std::u16string(refusal),
                  each.refusal == nullptr ? std::u16string() : std::u16string(each.refusal))
            << std::string(each.input.begin(), each.input.end());
    }
}

TEST_F(SessionOverModule, StoppingTheLoopEndsAWaitForAReply) {
    open();
    // This takes the probe's OK first, so the later wait has nothing to receive and only the stop
    // can end it.
    reply();
    std::thread stopper([this] {
        std::this_thread::sleep_for(50ms);
        loop.stop();
    });
    const ModuleConversation::Reply waited = conversation.awaitReply(60s, 100ms);
    stopper.join();
    EXPECT_EQ(waited.outcome, Outcome::Interrupted);
}

class SilentModule : public SessionOverModule {
protected:
    // The module here gives no reply, so the wait can end only by its time-out.
    SilentModule() : SessionOverModule(VirtualModule::Options::recordOnly()) {}
};

TEST_F(SilentModule, GivesSilentOnceTheTimeOutHasPassed) {
    open();
    const auto started = TaskLoop::Clock::now();
    const ModuleConversation::Reply waited = conversation.awaitReply(300ms, 100ms);
    EXPECT_EQ(waited.outcome, Outcome::Silent);
    EXPECT_GE(TaskLoop::Clock::now() - started, 300ms);
}

class ModuleAnsweringInPieces : public SessionOverModule {
protected:
    static VirtualModule::Options inPieces() {
        VirtualModule::Options options;
        // Replies come in 2-character pieces 30ms apart. That is shorter than the 100ms pause
        // reply() uses, so the pieces have to arrive as one text.
        options.replyPieceSize = 2;
        options.replyPause = 30ms;
        return options;
    }
    ModuleAnsweringInPieces() : SessionOverModule(inPieces()) {}
};

TEST_F(ModuleAnsweringInPieces, JoinsPiecesThatComeCloserThanThePause) {
    open();
    reply();
    // Written straight to the port after the probe's reply was taken, so the next reply is the
    // answer to this command alone.
    conversation.port().writeStr(u"AT+NAMEx");
    EXPECT_EQ(reply().text, u"OKsetname");
}

} // namespace
