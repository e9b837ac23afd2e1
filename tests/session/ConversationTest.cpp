// SPDX-License-Identifier: GPL-3.0-or-later
// The module conversation step by step, with no port and no clock: what goes out, in
// what order and at what pace, and what each set's replies come out as.
#include "ConversationSteps.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>

namespace {

using namespace std::chrono_literals;
using Module = ConversationSteps::Module;
using ReadBack = Outcomes::Confirmed::ReadBack;
using std::u16string;

// A module that answers each command in `replies` as it stands and nothing else.
Module answering(std::map<u16string, u16string> replies) {
    // Answers exact matches only and ignores the line rate. A command that differs in any way,
    // even in its line end, meets silence.
    return
        [replies = std::move(replies)](const u16string& command, int) -> std::optional<u16string> {
            const auto found = replies.find(command);
            if (found == replies.end())
                return std::nullopt;
            return found->second;
        };
}

// The own set: bare commands and replies with no line end. The module does not know AT+VERS? or
// AT+VERR?.
const std::map<u16string, u16string> kPlain{{u"AT", u"OK"},
                                            {u"AT+NAMEGarden", u"OKsetname"},
                                            {u"AT+PIN4321", u"OKsetPIN"},
                                            {u"AT+BAUD7", u"OK57600"},
                                            {u"AT+VERSION", u"OKmoduleV1.8"}};
// The "OK+" set: queries end in "?" and are answered "OK+Get:"; settings are answered "OK+Set:".
const std::map<u16string, u16string> kOkPlus{{u"AT", u"OK"},
                                             {u"AT+VERS?", u"okplus-fw V540"},
                                             {u"AT+NAMEGarden", u"OK+Set:Garden"},
                                             {u"AT+NAME?", u"OK+Get:Garden"},
                                             {u"AT+PASS654321", u"OK+Set:654321"},
                                             {u"AT+PASS?", u"OK+Get:654321"},
                                             {u"AT+BAUD3", u"OK+Set:3"},
                                             {u"AT+BAUD?", u"OK+Get:3"},
                                             {u"AT+ADDR?", u"OK+Get:20C38FF61C4D"}};
// Every command and reply ends in CR LF. The probe also starts with one. A query's reply is a
// "+KEY:" line, then "OK".
const std::map<u16string, u16string> kCrLf{{u"\r\nAT\r\n", u"OK\r\n"},
                                           {u"AT+NAME=Garden\r\n", u"OK\r\n"},
                                           {u"AT+NAME?\r\n", u"+NAME:Garden\r\nOK\r\n"},
                                           {u"AT+PSWD=4321\r\n", u"OK\r\n"},
                                           {u"AT+PSWD?\r\n", u"+PSWD:4321\r\nOK\r\n"},
                                           {u"AT+UART=57600,0,0\r\n", u"OK\r\n"},
                                           {u"AT+UART?\r\n", u"+UART:57600,0,0\r\nOK\r\n"},
                                           {u"AT+VERSION?\r\n", u"+VERSION:3.0-20170601\r\nOK\r\n"},
                                           {u"AT+ADDR?\r\n", u"+ADDR:98d3:31:fd5e2c\r\nOK\r\n"},
                                           {u"AT+ROLE?\r\n", u"+ROLE:0\r\nOK\r\n"}};

// An empty reply in `changes` deletes the command, so the module falls silent on it. Any other
// reply adds the command or replaces its reply. For example, {"AT+VERS?", ""} silences AT+VERS?.
std::map<u16string, u16string> with(std::map<u16string, u16string> replies,
                                    const std::map<u16string, u16string>& changes) {
    for (const auto& [command, reply] : changes) {
        if (reply.empty())
            replies.erase(command);
        else
            replies[command] = reply;
    }
    return replies;
}

// The set named by the last SetFound outcome, or nullopt when none came out.
std::optional<CommandSet> found(const ConversationSteps& steps) {
    const auto sets = steps.all<Outcomes::SetFound>();
    if (sets.empty())
        return std::nullopt;
    return sets.back().set;
}

// The written list shows how far the finding went. The own-set module is silent on both version
// queries. The "OK+" module stops it at AT+VERS?. The CR LF module is silent on the bare "AT".
TEST(ConversationFindsTheSet, EachSetAndEachFormOfTheVersionQuery) {
    const struct {
        const char* module;
        std::map<u16string, u16string> replies;
        CommandSet set;
        std::vector<u16string> written;
    } cases[] = {
        {"own", kPlain, CommandSet::Plain, {u"AT", u"AT+VERS?", u"AT+VERR?"}},
        {"OK+", kOkPlus, CommandSet::OkPlus, {u"AT", u"AT+VERS?"}},
        {"OK+ knowing AT+VERR? only",
         with(kOkPlus, {{u"AT+VERS?", u""}, {u"AT+VERR?", u"OK+Get:V702"}}),
         CommandSet::OkPlus,
         {u"AT", u"AT+VERS?", u"AT+VERR?"}},
        // The held "AT" ends as a line of its own; CR LF "AT" CR LF follows.
        {"CR LF", kCrLf, CommandSet::CrLf, {u"AT", u"\r\nAT\r\n"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.module);
        // Default settings, with no given set.
        ConversationSteps steps({}, answering(c.replies));
        steps.conversation().findSet({});
        steps.run();
        EXPECT_EQ(found(steps), c.set);
        EXPECT_EQ(steps.conversation().commandSet(), c.set);
        EXPECT_EQ(steps.written(), c.written);
        EXPECT_TRUE(steps.has<Outcomes::Done>());
    }
}

// Every write after a module reply must wait at least the guard time, for both the own and the
// "OK+" set.
TEST(ConversationFindsTheSet, WaitsTheGuardTimeAfterEachReplyOfTheOwnAndOkPlusSets) {
    for (const auto& replies : {kPlain, kOkPlus}) {
        ConversationSteps steps({}, answering(replies));
        steps.conversation().findSet({});
        steps.conversation().setName(u"Garden");
        steps.run();
        ASSERT_FALSE(steps.pausesAfterReplies().empty());
        // Compared against the own set's guard time; lines below show the "OK+" set's guard time
        // is the same 1000 ms.
        for (const auto pause : steps.pausesAfterReplies())
            EXPECT_GE(pause, Conversation::guardTime(CommandSet::Plain));
    }
    EXPECT_EQ(Conversation::guardTime(CommandSet::Plain), 1000ms);
    EXPECT_EQ(Conversation::guardTime(CommandSet::OkPlus), 1000ms);
    EXPECT_EQ(Conversation::guardTime(CommandSet::CrLf), 0ms);
}

TEST(ConversationFindsTheSet, AProbeMetBySilenceGoesOutOnceMore) {
    // Deaf for a moment after its reply to someone else: the first "AT" is lost.
    int heardAt = 0;
    // heardAt counts every "AT" heard. Only the first one is dropped; after that the module is the
    // own-set module.
    ConversationSteps steps({},
                            [&heardAt](const u16string& command, int) -> std::optional<u16string> {
                                if (command == u"AT" && ++heardAt == 1)
                                    return std::nullopt;
                                return answering(kPlain)(command, 0);
                            });
    steps.conversation().findSet({});
    steps.run();
    EXPECT_EQ(found(steps), CommandSet::Plain);
    EXPECT_EQ(heardAt, 2);
    // The lost "AT" is followed by the CR LF probe, which kPlain does not know, then by "AT"
    // again, which is answered.
    EXPECT_EQ(steps.written(),
              (std::vector<u16string>{u"AT", u"\r\nAT\r\n", u"AT", u"AT+VERS?", u"AT+VERR?"}));
}

TEST(ConversationFindsTheSet, SilenceSaysEachProbeAndCostsOneTimeOutAndShortWaits) {
    // No given set, 9600 bit/s, 2000 ms as the first probe's wait. The module answers nothing.
    ConversationSteps steps({std::nullopt, 9600, 2000ms}, answering({}));
    steps.conversation().findSet({});
    steps.run();
    const auto silences = steps.all<Outcomes::Silence>();
    ASSERT_EQ(silences.size(), 1u);
    using Probe = Outcomes::Silence::Probe;
    ASSERT_EQ(silences[0].probes.size(), 4u);
    EXPECT_EQ(silences[0].probes[0].probe, Probe::At);
    EXPECT_EQ(silences[0].probes[0].waited, 2000ms);
    EXPECT_EQ(silences[0].probes[1].probe, Probe::LineEnd);
    EXPECT_EQ(silences[0].probes[1].waited, 250ms);
    EXPECT_EQ(silences[0].probes[2].probe, Probe::At);
    EXPECT_EQ(silences[0].probes[2].waited, 250ms);
    EXPECT_EQ(silences[0].probes[3].probe, Probe::AtLineEnded);
    // 2000 + 250 + 250 + 250 = 2750: the fourth probe also waits 250 ms, though its wait is not
    // checked above.
    EXPECT_EQ(steps.elapsed(), 2750ms);
    EXPECT_EQ(steps.conversation().commandSet(), std::nullopt);
}

TEST(ConversationFindsTheSet, AGivenSetIsTrustedOrShownOther) {
    {
        // The own-set module answers "AT" with "OK" just as "OK+" does. So the given set is kept
        // after a single write, with no version query.
        ConversationSteps steps({CommandSet::OkPlus, 9600, 1000ms}, answering(kPlain));
        steps.conversation().findSet({});
        steps.run();
        EXPECT_EQ(found(steps), CommandSet::OkPlus); // both answer "AT" alike
        EXPECT_EQ(steps.written(), std::vector<u16string>{u"AT"});
    }
    {
        // The "OK+" module is silent on the CR LF probe that the given set writes first. The
        // finding goes on and reports the set it did find as OtherSet.
        ConversationSteps steps({CommandSet::CrLf, 9600, 1000ms}, answering(kOkPlus));
        steps.conversation().findSet({});
        steps.run();
        const auto other = steps.all<Outcomes::OtherSet>();
        ASSERT_EQ(other.size(), 1u);
        EXPECT_EQ(other[0].found, CommandSet::OkPlus);
        EXPECT_EQ(steps.written().front(), u"\r\nAT\r\n");
    }
    {
        ConversationSteps steps({CommandSet::CrLf, 9600, 1000ms}, answering(kOkPlus));
        // With givenSetOnly and no repeat, only the given set's probe goes out, and its silence is
        // the outcome.
        steps.conversation().findSet({.givenSetOnly = true, .repeatSilentProbe = false});
        steps.run();
        EXPECT_EQ(steps.written(), std::vector<u16string>{u"\r\nAT\r\n"});
        EXPECT_TRUE(steps.has<Outcomes::Silence>());
    }
}

// An "OK+" clone that wants CR LF after each command and ends each reply with it.
Module okPlusWantingCrLf() {
    // The CR LF is stripped and the rest answered as kOkPlus, with CR LF added back. A command
    // without the CR LF gets silence. So "\r\nAT\r\n" becomes "\r\nAT", which is unknown, and also
    // meets silence.
    return [](const u16string& command, int) -> std::optional<u16string> {
        if (!command.ends_with(u"\r\n"))
            return std::nullopt;
        const auto reply = answering(kOkPlus)(command.substr(0, command.size() - 2), 0);
        return reply ? std::optional(*reply + u"\r\n") : std::nullopt;
    };
}

TEST(ConversationFindsTheSet, AnOkPlusModuleThatWantsCrLfIsTalkedToInIt) {
    ConversationSteps steps({}, okPlusWantingCrLf());
    steps.conversation().findSet({});
    steps.conversation().setPin(u"654321");
    steps.run();
    EXPECT_EQ(found(steps), CommandSet::OkPlus);
    // Bare "AT", the CR LF probe and "AT" again all meet silence. Only "AT\r\n" is answered, and
    // every later command carries CR LF.
    EXPECT_EQ(steps.written(), (std::vector<u16string>{u"AT", u"\r\nAT\r\n", u"AT", u"AT\r\n",
                                                       u"AT+PASS654321\r\n", u"AT+PASS?\r\n"}));
    ASSERT_EQ(steps.all<Outcomes::Confirmed>().size(), 1u);
    EXPECT_EQ(steps.all<Outcomes::Confirmed>()[0].readBack, ReadBack::Matched);
}

// The window's Connect: "AT" went out as the port opened, and the finding stops before
// any query, so an own-set module gets exactly what it got before.
TEST(ConversationOfTheWindow, OwnSetBytesStayAsTheyWere) {
    ConversationSteps steps({}, answering(kPlain));
    // atWritten: the "AT" went out with the open, so it is not written again.
    // stopBeforeTellingApart: the finding ends once an "AT" set has answered, and no set is named
    // yet.
    steps.conversation().findSet({.atWritten = true, .stopBeforeTellingApart = true});
    // This is the module's "OK" to the "AT" written at open.
    steps.moduleSays(u"OK");
    steps.run();
    EXPECT_TRUE(steps.written().empty());
    EXPECT_TRUE(steps.has<Outcomes::AtSetsAnswered>());
    EXPECT_EQ(steps.conversation().commandSet(), std::nullopt);

    // The same steps go on: written() keeps gathering across run() calls. The name's own-set reply
    // is what names the set.
    steps.conversation().setName(u"Garden");
    steps.run();
    EXPECT_EQ(steps.written(), std::vector<u16string>{u"AT+NAMEGarden"});
    EXPECT_EQ(found(steps), CommandSet::Plain);

    steps.conversation().setPin(u"4321");
    steps.conversation().setModuleRate(57600);
    steps.run();
    EXPECT_EQ(steps.written(),
              (std::vector<u16string>{u"AT+NAMEGarden", u"AT+PIN4321", u"AT+BAUD7"}));
    // One Confirmed each for the name, the PIN and the rate.
    EXPECT_EQ(steps.all<Outcomes::Confirmed>().size(), 3u);
}

TEST(ConversationOfTheWindow, TellsTheSetsApartOnceAndOnlyBeforeAPinOrARate) {
    ConversationSteps steps({}, answering(kPlain));
    steps.conversation().findSet({.atWritten = true, .stopBeforeTellingApart = true});
    steps.moduleSays(u"OK");
    // Both requests are queued before run(). The version queries go out once, ahead of them, and
    // the PIN and rate then use the own set's form.
    steps.conversation().setPin(u"4321"); // pressed while the set is being found
    steps.conversation().setModuleRate(57600);
    steps.run();
    EXPECT_EQ(steps.written(),
              (std::vector<u16string>{u"AT+VERS?", u"AT+VERR?", u"AT+PIN4321", u"AT+BAUD7"}));
    EXPECT_EQ(found(steps), CommandSet::Plain);
}

TEST(ConversationOfTheWindow, TheNamesReplyShowsAnOkPlusModule) {
    ConversationSteps steps({}, answering(kOkPlus));
    steps.conversation().findSet({.atWritten = true, .stopBeforeTellingApart = true});
    steps.moduleSays(u"OK");
    // The name goes out first, with no version query. Its "OK+Set:" reply shows an "OK+" module,
    // so read-back queries follow each setting.
    steps.conversation().setName(u"Garden");
    steps.conversation().setPin(u"654321");
    steps.run();
    EXPECT_EQ(steps.written(), (std::vector<u16string>{u"AT+NAMEGarden", u"AT+NAME?",
                                                       u"AT+PASS654321", u"AT+PASS?"}));
    EXPECT_EQ(found(steps), CommandSet::OkPlus);
    const auto confirmed = steps.all<Outcomes::Confirmed>();
    ASSERT_EQ(confirmed.size(), 2u);
    EXPECT_EQ(confirmed[0].readBack, ReadBack::Matched);
}

// Runs `request` on a module of a known set.
ConversationSteps afterFinding(const std::map<u16string, u16string>& replies,
                               const std::function<void(Conversation&)>& request,
                               std::optional<CommandSet> given = std::nullopt) {
    // Settings: the given set, 9600 bit/s and a 1000 ms wait. The request is queued right after
    // findSet, so it runs once the set is known.
    ConversationSteps steps({given, 9600, 1000ms}, answering(replies));
    steps.conversation().findSet({});
    request(steps.conversation());
    steps.run();
    return steps;
}

// For each set, the order and form of the commands after the probes, and how each setting is read
// back. The own set has no queries, so its read-back is NotReported.
TEST(ConversationSets, EachSetsSettingsConfirmedAndReadBack) {
    const struct {
        const char* set;
        std::map<u16string, u16string> replies;
        u16string pin;
        int rate;
        std::vector<u16string> afterProbes;
        ReadBack readBack;
    } cases[] = {
        {"own",
         kPlain,
         u"4321",
         57600,
         {u"AT+NAMEGarden", u"AT+PIN4321", u"AT+BAUD7"},
         ReadBack::NotReported},
        {"OK+",
         kOkPlus,
         u"654321",
         57600,
         {u"AT+NAMEGarden", u"AT+NAME?", u"AT+PASS654321", u"AT+PASS?", u"AT+BAUD3", u"AT+BAUD?"},
         ReadBack::Matched},
        {"CR LF",
         kCrLf,
         u"4321",
         57600,
         {u"AT+NAME=Garden\r\n", u"AT+NAME?\r\n", u"AT+PSWD=4321\r\n", u"AT+PSWD?\r\n",
          u"AT+UART=57600,0,0\r\n", u"AT+UART?\r\n"},
         ReadBack::Matched},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.set);
        const ConversationSteps steps = afterFinding(c.replies, [&c](Conversation& conversation) {
            conversation.setName(u"Garden");
            conversation.setPin(c.pin);
            conversation.setModuleRate(c.rate);
        });
        const auto written = steps.written();
        ASSERT_GE(written.size(), c.afterProbes.size());
        // Only the tail is compared, because the probes before it differ from set to set.
        EXPECT_EQ(std::vector<u16string>(written.end() -
                                             static_cast<std::ptrdiff_t>(c.afterProbes.size()),
                                         written.end()),
                  c.afterProbes);
        const auto confirmed = steps.all<Outcomes::Confirmed>();
        ASSERT_EQ(confirmed.size(), 3u);
        // Confirmed comes out in request order: name, PIN, rate. The rate is reported as text.
        EXPECT_EQ(confirmed[1].value, c.pin);
        EXPECT_EQ(confirmed[2].value, u"57600");
        for (const auto& one : confirmed)
            EXPECT_EQ(one.readBack, c.readBack);
        EXPECT_FALSE(steps.has<Outcomes::Unexpected>());
    }
}

// On the "OK+" module, a rate of 1200, a 4-digit PIN and a rate of 1382400 are each refused. Only
// the finding's two writes go out, with a reason given.
TEST(ConversationSets, AValueTheSetCantTakeIsRefusedBeforeAnythingGoesOut) {
    for (const auto& request : std::vector<std::function<void(Conversation&)>>{
             [](Conversation& c) { c.setModuleRate(1200); },
             [](Conversation& c) { c.setPin(u"4321"); },
             [](Conversation& c) { c.setModuleRate(1382400); }}) {
        const ConversationSteps steps = afterFinding(kOkPlus, request);
        EXPECT_EQ(steps.written(), (std::vector<u16string>{u"AT", u"AT+VERS?"}));
        ASSERT_EQ(steps.all<Outcomes::Refused>().size(), 1u);
        EXPECT_FALSE(steps.all<Outcomes::Refused>()[0].reason.empty());
    }
}

TEST(ConversationSets, ARateReplyThatNamesAnotherRateIsUnexpected) {
    // "OK9600" answers the own set's AT+BAUD7, which stands for 57600.
    const ConversationSteps steps = afterFinding(with(kPlain, {{u"AT+BAUD7", u"OK9600"}}),
                                                 [](Conversation& c) { c.setModuleRate(57600); });
    const auto unexpected = steps.all<Outcomes::Unexpected>();
    ASSERT_EQ(unexpected.size(), 1u);
    EXPECT_EQ(unexpected[0].reply, u"OK9600");
    EXPECT_NE(unexpected[0].why.find("kept its rate"), std::string::npos);
    EXPECT_FALSE(steps.has<Outcomes::Confirmed>());
}

TEST(ConversationSets, AReadBackThatDiffersFails) {
    // The read-back names another device, so the held and the expected name are both reported.
    const ConversationSteps steps =
        afterFinding(with(kCrLf, {{u"AT+NAME?\r\n", u"+NAME:Bench02\r\nOK\r\n"}}),
                     [](Conversation& c) { c.setName(u"Garden"); });
    const auto unexpected = steps.all<Outcomes::Unexpected>();
    ASSERT_EQ(unexpected.size(), 1u);
    EXPECT_EQ(unexpected[0].held, u"Bench02");
    EXPECT_EQ(unexpected[0].expected, u"Garden");
}

TEST(ConversationMends, TheOwnSetsRateTakenByAnOkPlusModule) {
    // Given the own set, "AT+BAUD7" stored 1200 baud on an "OK+" module.
    const ConversationSteps steps = afterFinding(
        with(kOkPlus, {{u"AT+BAUD7", u"OK+Set:7"}, {u"AT+BAUD0", u"OK+Set:0"}}),
        [](Conversation& c) { c.setModuleRate(57600); }, CommandSet::Plain);
    EXPECT_EQ(steps.written(), (std::vector<u16string>{u"AT", u"AT+BAUD7", u"AT+BAUD0"}));
    const auto mended = steps.all<Outcomes::Mended>();
    ASSERT_EQ(mended.size(), 1u);
    EXPECT_EQ(mended[0].rate, 9600);
    EXPECT_EQ(mended[0].hadStored, 1200);
    const auto shown = steps.all<Outcomes::OtherSetReply>();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].shown, CommandSet::OkPlus);
    EXPECT_EQ(shown[0].mend, Outcomes::OtherSetReply::Mend::Done);
    EXPECT_EQ(steps.conversation().commandSet(), CommandSet::OkPlus);
}

TEST(ConversationMends, TheOkPlusRateTakenByAnOwnSetModule) {
    // "AT+BAUD3" is 57600 on "OK+", 4800 on the own set, which moves at once.
    const Module module = [](const u16string& command, int rate) -> std::optional<u16string> {
        if (command == u"AT+BAUD3" && rate == 9600)
            return u"OK4800";
        if (command == u"AT+BAUD4" && rate == 4800)
            return u"OK9600";
        return answering(kPlain)(command, rate);
    };
    ConversationSteps steps({CommandSet::OkPlus, 9600, 1000ms}, module);
    steps.conversation().findSet({});
    steps.conversation().setModuleRate(57600);
    steps.run();
    EXPECT_EQ(steps.written(), (std::vector<u16string>{u"AT", u"AT+BAUD3", u"AT+BAUD4"}));
    // The mending write goes out at 4800, where the module moved. The line ends back at 9600 once
    // "OK9600" came.
    EXPECT_EQ(steps.writes()[2].lineRate, 4800);
    EXPECT_EQ(steps.lineRate(), 9600);
    ASSERT_EQ(steps.all<Outcomes::Mended>().size(), 1u);
    EXPECT_EQ(steps.all<Outcomes::OtherSetReply>().at(0).mend, Outcomes::OtherSetReply::Mend::Done);
}

TEST(ConversationCrLf, TheQuotedPinAndAReadBackTheModuleRefuses) {
    // The unquoted PIN is refused, so the quoted form is sent and taken. The read-back is then
    // refused, and its raw reply is kept in the outcome.
    const ConversationSteps steps =
        afterFinding(with(kCrLf, {{u"AT+PSWD=4321\r\n", u"ERROR:(1D)\r\n"},
                                  {u"AT+PSWD=\"4321\"\r\n", u"OK\r\n"},
                                  {u"AT+PSWD?\r\n", u"ERROR:(0)\r\n"}}),
                     [](Conversation& c) { c.setPin(u"4321"); });
    const auto written = steps.written();
    EXPECT_EQ(
        std::vector<u16string>(written.end() - 3, written.end()),
        (std::vector<u16string>{u"AT+PSWD=4321\r\n", u"AT+PSWD=\"4321\"\r\n", u"AT+PSWD?\r\n"}));
    const auto confirmed = steps.all<Outcomes::Confirmed>();
    ASSERT_EQ(confirmed.size(), 1u);
    EXPECT_EQ(confirmed[0].readBack, ReadBack::Refused);
    EXPECT_EQ(confirmed[0].readBackReply, u"ERROR:(0)\r\n");
}

TEST(ConversationCrLf, AModuleAtItsNewRateAtOnceIsReadBackThere) {
    // After AT+UART it runs at 57600. At 9600 it hears noise: firmware that still finds
    // the line end in it answers with noise; firmware that doesn't holds it as the start
    // of a line, answers nothing, and takes a query on that line for its tail.
    for (const bool holdsTheNoise : {false, true}) {
        SCOPED_TRACE(holdsTheNoise ? "holds the noise" : "answers the noise");
        // The module's rate moves to 57600 after AT+UART=. Any write at another line rate is noise
        // to it.
        int moduleRate = 9600;
        bool holding = false;
        const Module module = [&](const u16string& command,
                                  int lineRate) -> std::optional<u16string> {
            // At a rate not its own, the module either answers with noise bytes or stays silent
            // and marks the line as held.
            if (lineRate != moduleRate) {
                holding = holdsTheNoise;
                return holdsTheNoise ? std::nullopt : std::optional<u16string>(u"\xf8\x80\x00");
            }
            if (moduleRate != 9600 && command.starts_with(u"\r\n")) {
                // The held line, or an empty one, ended: an error, then the command's answer.
                holding = false;
                // A leading CR LF ends the held or empty line: "ERROR:(0)" comes first, then the
                // reply to the rest of the command.
                return u"ERROR:(0)\r\n" + *answering(kCrLf)(command.substr(2), lineRate);
            }
            // A command on a held line without a leading CR LF only gets the error.
            if (std::exchange(holding, false))
                return u"ERROR:(0)\r\n";
            auto reply = answering(kCrLf)(command, lineRate);
            if (command.starts_with(u"AT+UART="))
                moduleRate = 57600;
            return reply;
        };
        ConversationSteps steps({}, module);
        steps.conversation().findSet({});
        steps.conversation().setModuleRate(57600);
        steps.run();
        const auto confirmed = steps.all<Outcomes::Confirmed>();
        ASSERT_EQ(confirmed.size(), 1u);
        EXPECT_EQ(confirmed[0].readBack, ReadBack::Matched);
        EXPECT_TRUE(confirmed[0].readAtNewRate);
        EXPECT_EQ(steps.lineRate(), 57600);
        EXPECT_EQ(steps.writes().back().lineRate, 57600);
        // The last write is the read-back at 57600, led by CR LF to end any held line.
        EXPECT_EQ(steps.writes().back().bytes, u"\r\nAT+UART?\r\n");
        EXPECT_FALSE(steps.has<Outcomes::Unexpected>());
    }

    // Noise at both rates: taken, as its "OK" said, but not read back.
    ConversationSteps noisy({}, [](const u16string& command, int) -> std::optional<u16string> {
        // The read-back is noise at every rate. The set's "OK" is taken as confirmation, and the
        // line stays at 9600.
        if (command == u"AT+UART?\r\n")
            return u"\xf8\x80";
        return answering(kCrLf)(command, 0);
    });
    noisy.conversation().findSet({});
    noisy.conversation().setModuleRate(57600);
    noisy.run();
    ASSERT_EQ(noisy.all<Outcomes::Confirmed>().size(), 1u);
    EXPECT_EQ(noisy.all<Outcomes::Confirmed>()[0].readBack, ReadBack::Noise);
    EXPECT_EQ(noisy.lineRate(), 9600);
}

// The info keys each set reports, in the order they come out.
TEST(ConversationInfo, EachSetReportsWhatItCan) {
    const struct {
        const char* set;
        std::map<u16string, u16string> replies;
        std::vector<std::string> keys;
    } cases[] = {
        {"own", kPlain, {"version"}},
        {"OK+", kOkPlus, {"name", "pin", "rate", "address", "version"}},
        {"OK+ knowing AT+VERR? only",
         with(kOkPlus, {{u"AT+VERS?", u""}, {u"AT+VERR?", u"OK+VERR:V702"}}),
         {"name", "pin", "rate", "address", "version"}},
        {"CR LF", kCrLf, {"name", "pin", "uart", "version", "address", "role"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.set);
        const ConversationSteps steps =
            afterFinding(c.replies, [](Conversation& conversation) { conversation.readInfo(); });
        std::vector<std::string> keys;
        for (const auto& value : steps.all<Outcomes::InfoValue>())
            keys.push_back(value.key);
        EXPECT_EQ(keys, c.keys);
        EXPECT_FALSE(steps.has<Outcomes::Unexpected>());
    }
    const ConversationSteps okPlus = afterFinding(kOkPlus, [](Conversation& c) { c.readInfo(); });
    // The third value is the rate: "OK+Get:3" reported as the number 57600. The fifth is the
    // version, the module's whole reply.
    EXPECT_EQ(okPlus.all<Outcomes::InfoValue>()[2].number, 57600);
    EXPECT_EQ(okPlus.all<Outcomes::InfoValue>()[4].text, u"okplus-fw V540");
}

} // namespace

namespace {

// A driver that stops midway (Ctrl+C, a closed window) drops the conversation with a
// request waiting for a reply several steps deep.
TEST(ConversationEnds, MidwayWithARequestWaiting) {
    // Driven by hand, without ConversationSteps: "AT" goes out and "OK" comes 5 ms later. At 200
    // ms a timeout is handled. At 300 ms nothing is ready to write, yet the conversation is not
    // idle.
    auto conversation = std::make_unique<Conversation>(Conversation::Settings{});
    conversation->findSet({});
    conversation->setModuleRate(57600);
    const auto now = Conversation::TimePoint{} + std::chrono::hours(1);
    EXPECT_EQ(conversation->pollTransmit(now), u"AT");
    conversation->handleReceived(u"OK", now + std::chrono::milliseconds(5));
    conversation->handleTimeout(now + std::chrono::milliseconds(200));
    EXPECT_EQ(conversation->pollTransmit(now + std::chrono::milliseconds(300)), std::nullopt);
    EXPECT_FALSE(conversation->idle());
    // Destroyed with the rate request still pending.
    conversation.reset(); // ASan: nothing left behind, nothing freed twice
}

} // namespace
