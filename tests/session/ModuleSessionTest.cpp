// SPDX-License-Identifier: GPL-3.0-or-later
#include "ModuleCommands.h"
#include "ModuleConversation.h"
#include "VirtualModule.h"

#include <gtest/gtest.h>

#include <thread>

using namespace std::chrono_literals;
using Result = ModuleSession::Result;
using Outcome = ModuleConversation::Reply::Outcome;

namespace {

// A session on a conversation, with every refusal it says kept.
class SessionOverModule : public ::testing::Test {
protected:
    explicit SessionOverModule(VirtualModule::Options options = {})
        : module(std::move(options)),
          conversation(loop, [this](std::u16string_view message) { said.emplace_back(message); }) {}

    void open() {
        conversation.open(module.devicePath(), TComSettings{});
        ASSERT_TRUE(module.waitForReceived("AT", 5s));
    }

    // What the module got after the probe, once it had time to get anything.
    std::string receivedAfterProbe() {
        std::this_thread::sleep_for(150ms);
        return module.received().substr(2);
    }

    ModuleConversation::Reply reply() { return conversation.awaitReply(2s, 100ms); }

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

TEST_F(SessionOverModule, EveryCommandOnAClosedPortSaysNotConnectedAndSendsNothing) {
    ModuleSession& session = conversation.session();
    EXPECT_EQ(session.setName(u"BTNAME"), Result::NotConnected);
    EXPECT_EQ(session.setPin(u"1234"), Result::NotConnected);
    EXPECT_EQ(session.setPin(u"BTPIN"), Result::NotConnected); // the link is checked first
    EXPECT_EQ(session.setModuleRate(3), Result::NotConnected);
    EXPECT_EQ(session.setModuleRate(-1), Result::NotConnected);
    EXPECT_EQ(said, std::vector<std::u16string>(5, ModuleCommands::kNotConnected));
    EXPECT_FALSE(session.linkIsOpen());
    EXPECT_EQ(module.received(), "");
}

TEST_F(SessionOverModule, SendsEachAcceptedCommandUnchangedAndWaitsForItsReply) {
    open();
    reply();
    ModuleSession& session = conversation.session();
    const struct {
        Result (*send)(ModuleSession&);
        std::string bytes;
        std::u16string answer;
    } cases[] = {
        {[](ModuleSession& s) { return s.setName(u"BTNAME"); }, "AT+NAMEBTNAME", u"OKsetname"},
        {[](ModuleSession& s) { return s.setName(u""); }, "AT+NAME", u"OKsetname"},
        {[](ModuleSession& s) { return s.setName(u"M\u00FCller"); }, "AT+NAMEM\xFCller",
         u"OKsetname"},
        {[](ModuleSession& s) { return s.setPin(u"0000"); }, "AT+PIN0000", u"OKsetPIN"},
        {[](ModuleSession& s) { return s.setPin(u"2147483647"); }, "AT+PIN2147483647", u"OKsetPIN"},
        {[](ModuleSession& s) { return s.setModuleRate(3); }, "AT+BAUD4", u"OK9600"},
    };
    for (const auto& each : cases) {
        module.clearReceived();
        EXPECT_EQ(each.send(session), Result::Sent) << each.bytes;
        const ModuleConversation::Reply answer = reply();
        EXPECT_EQ(answer.text, each.answer) << each.bytes;
        EXPECT_EQ(module.received(), each.bytes);
    }
    EXPECT_TRUE(said.empty());
}

TEST_F(SessionOverModule, RefusedInputIsSaidAndNothingGoesOut) {
    open();
    ModuleSession& session = conversation.session();
    EXPECT_EQ(session.setPin(u"BTPIN"), Result::Refused);
    EXPECT_EQ(session.setPin(u"2147483648"), Result::Refused);
    EXPECT_EQ(session.setPin(u""), Result::Refused);
    EXPECT_EQ(session.setName(u"caf\u00E9\u0100"), Result::Refused);
    EXPECT_EQ(session.setModuleRate(-1), Result::NothingToSend);
    EXPECT_EQ(session.setModuleRate(8), Result::NothingToSend);
    EXPECT_EQ(said, (std::vector<std::u16string>{
                        ModuleCommands::kPinNotANumber, ModuleCommands::kPinNotANumber,
                        ModuleCommands::kPinNotANumber, ModuleCommands::kNameNotLatin1}));
    EXPECT_EQ(receivedAfterProbe(), "");
}

TEST_F(SessionOverModule, StoppingTheLoopEndsAWaitForAReply) {
    open();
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
        options.replyPieceSize = 2;
        options.replyPause = 30ms;
        return options;
    }
    ModuleAnsweringInPieces() : SessionOverModule(inPieces()) {}
};

TEST_F(ModuleAnsweringInPieces, JoinsPiecesThatComeCloserThanThePause) {
    open();
    reply();
    conversation.session().setName(u"x");
    EXPECT_EQ(reply().text, u"OKsetname");
}

} // namespace
