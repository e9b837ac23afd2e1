#include "DialogRecorder.h"
#include "FormDriver.h"
#include "ModuleCommands.h"
#include "VirtualModule.h"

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

    void connect() {
        click(button(form, "Button1"));
        ASSERT_TRUE(module.waitForReceived("AT", 5s));
        settle();
        module.clearReceived();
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
        if (!expectedBytes.empty())
            module.waitForReceived(expectedBytes, 5s);
        settle();
        Outcome outcome{module.received(), std::nullopt};
        if (!dialogs.requests().empty()) {
            EXPECT_EQ(dialogs.requests().size(), 1u);
            EXPECT_EQ(dialogs.requests().front().kind, DialogKind::PlainMessage);
            outcome.message = dialogs.requests().front().text;
        }
        return outcome;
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

TEST_F(Form1Commands, SetBaudrateSendsTheCodeOfTheSelectedEntryAndLeavesTheLineAlone) {
    connect();
    for (int position = 0; position < 8; ++position) {
        SCOPED_TRACE(position);
        moduleRates()->setCurrentIndex(position);
        const std::string expected = "AT+BAUD" + std::to_string(position + 1);
        const Outcome outcome = press("Button6", expected);
        EXPECT_EQ(outcome.sent, expected);
        EXPECT_FALSE(outcome.message.has_value());
        EXPECT_EQ(module.hostBaudRate(), 9600);
    }
}

TEST_F(Form1Commands, SetBaudrateGoesByTheSelectedEntryNotTheTypedText) {
    connect();
    moduleRates()->setCurrentIndex(3);
    moduleRates()->setEditText("115200");
    EXPECT_EQ(press("Button6", "AT+BAUD4").sent, "AT+BAUD4");

    moduleRates()->setCurrentIndex(-1);
    const Outcome outcome = press("Button6", "");
    EXPECT_EQ(outcome.sent, "");
    EXPECT_FALSE(outcome.message.has_value());
}

} // namespace
