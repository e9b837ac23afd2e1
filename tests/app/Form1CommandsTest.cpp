// SPDX-License-Identifier: GPL-3.0-or-later
#include "DialogRecorder.h"
#include "FormDriver.h"
#include "ModuleCommands.h"
#include "VirtualModule.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

using namespace std::chrono_literals;

namespace {

const QString kNotConnected = QString::fromUtf16(ModuleCommands::kNotConnected);
const QString kPinNotANumber = QString::fromUtf16(ModuleCommands::kPinNotANumber);
const QString kNameNotLatin1 = QString::fromUtf16(ModuleCommands::kNameNotLatin1);

// The window and a module on a real pseudo-terminal; the port is the module's.
class Form1Commands : public ::testing::Test {
protected:
    Form1Commands() { form.ComPort1.setPort(module.devicePath()); }

    // Connects and presses Set Name once: its reply tells the window's own set from the
    // "OK+" set, so what a button sends next is its command alone (before it the window
    // would first ask the version queries that tell them apart).
    void connect() {
        connectTo(form, module);
        waitUntilQuiet();
        click(button(form, "Button2"));
        waitUntilQuiet();
        module.clearReceived();
    }

    // The window waits a second after each reply before it sends more, as modules of
    // this set take about one command a second.
    void waitUntilQuiet() {
        EXPECT_TRUE(waitUntil([this] { return !form.talkingToModule(); }, 20s));
        settle();
    }

    // Presses the button and returns the bytes the module received and the
    // message shown, if any.
    struct Outcome {
        std::string sent;
        std::optional<QString> message;
    };
    Outcome press(const char* buttonName, const std::string& expectedBytes) {
        dialogs.clear();
        module.clearReceived();
        click(button(form, buttonName));
        // The window writes from its event loop, which the wait keeps running.
        if (!expectedBytes.empty())
            waitUntil([&] { return module.received().find(expectedBytes) != std::string::npos; });
        waitUntilQuiet();
        Outcome outcome{module.received(), std::nullopt};
        if (!dialogs.requests().empty()) {
            EXPECT_EQ(dialogs.requests().size(), 1u);
            EXPECT_EQ(dialogs.requests().front().kind, DialogKind::PlainMessage);
            outcome.message = dialogs.requests().front().text;
        }
        return outcome;
    }

    // The user's way to the box: a mouse click into it, then the keys; the button's
    // click then takes the focus from the box, as a user's click does.
    void typeIntoModuleRates(const QString& text) {
        QLineEdit* field = moduleRates()->lineEdit();
        QTest::mouseClick(field, Qt::LeftButton);
        ASSERT_TRUE(field->hasFocus());
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field, text);
        ASSERT_EQ(moduleRates()->currentText(), text);
    }
    Outcome clickButton(const char* buttonName, const std::string& expectedBytes) {
        Outcome outcome = press(buttonName, expectedBytes);
        EXPECT_TRUE(button(form, buttonName)->hasFocus()) << "the click did not take the focus";
        return outcome;
    }

    // Clicks into the box and pastes `text` over what it holds, as a user does.
    void paste(QLineEdit* box, const QString& text) {
        QApplication::clipboard()->setText(text);
        QTest::mouseClick(box, Qt::LeftButton);
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    }

    void showActive() {
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    }

    QLineEdit* nameBox() { return component<QLineEdit>(form, "Edit1"); }
    QLineEdit* pinBox() { return component<QLineEdit>(form, "Edit2"); }
    QComboBox* moduleRates() { return component<QComboBox>(form, "ComboBox1"); }

    DialogRecorder dialogs;
    VirtualModule module;
    TForm1 form;
};

TEST_F(Form1Commands, EveryCommandWithThePortClosedSaysNotConnectedAndSendsNothing) {
    module.clearReceived();
    for (const char* name : {"Button2", "Button3", "Button6"}) {
        SCOPED_TRACE(name);
        const Outcome outcome = press(name, "");
        EXPECT_EQ(outcome.message, kNotConnected);
        EXPECT_EQ(outcome.sent, "");
    }
    EXPECT_FALSE(module.hostHasOpen());
}

TEST_F(Form1Commands, SetPinSendsAValidPinAsTypedAndRefusesAnythingElse) {
    connect();
    const struct {
        const char* pin;
        bool accepted;
    } cases[] = {
        {"BTPIN", false},      {"", false},           {"0000", true},
        {"2147483647", true},  {"2147483648", false}, {"12345678901", false},
        {"00000000001", true}, {" 1", false},         {"+1", false},
        {"-1", false},         {"$1F", false},        {"0x1F", false},
        {"1 ", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pin);
        pinBox()->setText(c.pin);
        const std::string expected = c.accepted ? std::string("AT+PIN") + c.pin : "";
        const Outcome outcome = press("Button3", expected);
        EXPECT_EQ(outcome.sent, expected);
        if (c.accepted)
            EXPECT_FALSE(outcome.message.has_value());
        else
            EXPECT_EQ(outcome.message, kPinNotANumber);
    }
}

TEST_F(Form1Commands, TheStartValueOfThePinBoxIsRefused) {
    connect();
    const Outcome outcome = press("Button3", "");
    EXPECT_EQ(outcome.message, kPinNotANumber);
    EXPECT_EQ(outcome.sent, "");
}

TEST_F(Form1Commands, SetNameSendsTheNameUnchangedWhenEachCharacterFitsOneByte) {
    connect();
    const struct {
        QString name;
        std::string sent; // empty: refused
    } cases[] = {
        {"BTNAME", "AT+NAMEBTNAME"},
        {"", "AT+NAME"},
        {" spaced  ", "AT+NAME spaced  "},
        {QString::fromUtf8("Grüße\u00FF"), "AT+NAMEGr\xFC\xDF"
                                           "e\xFF"},
        {QString::fromUtf8("Ω-Modul"), ""},
        {QString::fromUtf8("€"), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        nameBox()->setText(c.name);
        const Outcome outcome = press("Button2", c.sent);
        EXPECT_EQ(outcome.sent, c.sent);
        if (c.sent.empty())
            EXPECT_EQ(outcome.message, kNameNotLatin1);
        else
            EXPECT_FALSE(outcome.message.has_value());
    }
}

TEST_F(Form1Commands, SetNameAndSetPinSendWhatWasPastedWhateverItsLength) {
    showActive();
    connect();
    // Longer than QLineEdit's default limit of 32767 characters.
    const std::string name(40000, 'n');
    paste(nameBox(), QString::fromStdString(name));
    EXPECT_EQ(nameBox()->text().size(), 40000);
    EXPECT_EQ(press("Button2", "AT+NAME" + name).sent, "AT+NAME" + name);

    const std::string pin = std::string(39999, '0') + "7";
    paste(pinBox(), QString::fromStdString(pin));
    EXPECT_EQ(pinBox()->text().size(), 40000);
    const Outcome outcome = press("Button3", "AT+PIN" + pin);
    EXPECT_EQ(outcome.sent, "AT+PIN" + pin);
    EXPECT_FALSE(outcome.message.has_value());
}

TEST_F(Form1Commands, SetBaudrateSendsTheCodeOfTheChosenEntryAndLeavesTheLineAlone) {
    showActive();
    connect();
    const struct {
        const char* entry;
        const char* sent;
    } table[] = {
        {"1200", "AT+BAUD1"},  {"2400", "AT+BAUD2"},  {"4800", "AT+BAUD3"},  {"9600", "AT+BAUD4"},
        {"19200", "AT+BAUD5"}, {"38400", "AT+BAUD6"}, {"57600", "AT+BAUD7"}, {"115200", "AT+BAUD8"},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.entry);
        choose(moduleRates(), row.entry);
        const Outcome outcome = press("Button6", row.sent);
        EXPECT_EQ(outcome.sent, row.sent);
        EXPECT_FALSE(outcome.message.has_value());
        EXPECT_EQ(module.hostBaudRate(), 9600);
    }
}

TEST_F(Form1Commands, SetBaudrateWithTypedTextSendsTheEntryItEqualsAndNothingForOtherText) {
    showActive();
    connect();
    const struct {
        const char* typed;
        const char* sent; // empty: nothing
    } cases[] = {
        {"115200", "AT+BAUD8"}, {"2400", "AT+BAUD2"}, {"abc", ""},           {"96000", ""},
        {"9600 ", ""},          {"096", ""},          {"19200", "AT+BAUD5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // Before each, the entry "9600" is chosen: typed text that is no entry must
        // not send its code either.
        choose(moduleRates(), "9600");
        typeIntoModuleRates(c.typed);
        const Outcome outcome = clickButton("Button6", c.sent);
        EXPECT_EQ(outcome.sent, c.sent);
        EXPECT_FALSE(outcome.message.has_value());
    }
}

} // namespace
