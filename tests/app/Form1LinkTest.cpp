// SPDX-License-Identifier: GPL-3.0-or-later
#include "DialogRecorder.h"
#include "FormDriver.h"
#include "LinkNames.h"
#include "VirtualModule.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// Runs the window against virtual modules on pseudo-terminals and checks how the Connect button,
// the port picker and the rate picker open, close, reopen and reconfigure the serial link. The
// fixture creates two modules before the form, so both ports exist when the form fills its port
// picker, and records every dialog the form requests so tests can check error texts. Tests drive
// the widgets through helpers such as choose, click and connectTo, and wait with settle and
// waitUntil until the module or the memo shows the expected effect. Each module gets a unique link
// name and by default answers commands.
VirtualModule::Options registeredModule(bool answerCommands = true) {
    VirtualModule::Options options;
    options.linkName = uniqueLinkName();
    options.answerCommands = answerCommands;
    return options;
}

QString portName(const VirtualModule& module) {
    return QString::fromStdString(module.linkPath());
}

// The window with two registered virtual modules on the far ends of real
// pseudo-terminals; both are listed in the port picker because they exist
// before the window.
class Form1Link : public ::testing::Test {
protected:
    // Runs after all members are built, so the form exists and both modules are registered when it
    // is shown.
    Form1Link() { showWindow(form); }

    QPushButton* connectButton() { return button(form, "Button1"); }
    QComboBox* portPicker() { return component<QComboBox>(form, "ComComboBox1"); }
    QComboBox* ratePicker() { return component<QComboBox>(form, "ComComboBox2"); }

    // Chooses the module's port and connects; the module has the probe then.
    void connectTo(VirtualModule& module) {
        choosePort(form, module.linkPath());
        ::connectTo(form, module);
    }

    const DialogRequest* lastDialog() const {
        // Null while no dialog was requested, so tests assert non-null before reading it.
        return dialogs.requests().empty() ? nullptr : &dialogs.requests().back();
    }

    // Members are built in declaration order: the recorder first, then both modules, then the
    // form, and they are destroyed in reverse.
    DialogRecorder dialogs;
    VirtualModule moduleA{registeredModule()};
    VirtualModule moduleB{registeredModule()};
    TForm1 form;
};

TEST_F(Form1Link, ConnectProbesTheModuleAndShowsItsAnswer) {
    EXPECT_EQ(connectButton()->text(), "Connect");
    connectTo(moduleA);
    settle();
    // Connecting writes the probe "AT" at the rate picker's default of 9600.
    EXPECT_EQ(moduleA.received(), "AT");
    EXPECT_EQ(moduleA.hostBaudRate(), 9600);
    // The module's "OK" answer must become the memo's only line; on timeout the lines are printed
    // joined by '|'.
    ASSERT_TRUE(waitUntil([&] { return memoLines(form) == QStringList{"OK"}; }))
        << memoLines(form).join('|').toStdString();
    EXPECT_TRUE(dialogs.requests().empty());
}

TEST_F(Form1Link, DisconnectReleasesThePortAndNothingMoreIsShown) {
    connectTo(moduleA);
    ASSERT_TRUE(waitUntil([&] { return memoLines(form) == QStringList{"OK"}; }));
    click(connectButton());
    EXPECT_EQ(connectButton()->text(), "Connect");
    // The module sees the host close its end; data sent afterwards must not reach the memo.
    EXPECT_TRUE(moduleA.waitForHostOpen(false, 5s));
    moduleA.send("late");
    settle();
    EXPECT_EQ(memoLines(form), QStringList{"OK"});
}

TEST_F(Form1Link, AMissingPortFailsToOpenAndTheButtonKeepsConnect) {
    // The port is still "COM1", which this computer does not have.
    click(connectButton());
    ASSERT_NE(lastDialog(), nullptr);
    EXPECT_EQ(lastDialog()->kind, DialogKind::ErrorBox);
    // A failed open leaves the button at "Connect" and the port unconnected, so the next click
    // opens again.
    EXPECT_EQ(lastDialog()->text, "Unable to open com port (Error: 2)");
    EXPECT_EQ(connectButton()->text(), "Connect");
    EXPECT_FALSE(form.ComPort1.connected());

    // The next click tries again, and works once the port is there.
    dialogs.clear();
    connectTo(moduleA);
    EXPECT_TRUE(dialogs.requests().empty());
}

TEST_F(Form1Link, ChangingThePortWhileConnectedProbesTheNewPort) {
    connectTo(moduleA);
    // Choosing another port while connected closes the old one, as moduleA sees, and opens and
    // probes the new one while the button stays "Disconnect".
    choose(portPicker(), portName(moduleB));
    EXPECT_TRUE(moduleB.waitForReceived("AT", 5s));
    EXPECT_TRUE(moduleA.waitForHostOpen(false, 5s));
    EXPECT_EQ(connectButton()->text(), "Disconnect");
    settle();
    EXPECT_EQ(moduleA.received(), "AT");
    EXPECT_EQ(moduleB.received(), "AT");
    EXPECT_TRUE(dialogs.requests().empty());
}

TEST_F(Form1Link, ChoosingTheCurrentPortAgainChangesNothing) {
    connectTo(moduleA);
    // Re-choosing the open port sends no second probe and keeps the port open.
    choose(portPicker(), portName(moduleA));
    settle();
    EXPECT_EQ(moduleA.received(), "AT");
    EXPECT_TRUE(moduleA.hostHasOpen());
    EXPECT_EQ(connectButton()->text(), "Disconnect");
}

TEST_F(Form1Link, AFailedReopenLeavesThePortClosedAndTheButtonSaysSo) {
    connectTo(moduleA);
    // A second port object holds moduleB's device open first, and the test expects the form's
    // reopen on it to fail with an error dialog and a closed link.
    TComPort otherProgram;
    otherProgram.setPort(moduleB.devicePath());
    otherProgram.open();
    choose(portPicker(), portName(moduleB));
    ASSERT_NE(lastDialog(), nullptr);
    EXPECT_TRUE(lastDialog()->text.startsWith("Unable to open com port (Error: "));
    EXPECT_FALSE(form.ComPort1.connected());
    EXPECT_EQ(connectButton()->text(), "Connect");
    EXPECT_TRUE(moduleA.waitForHostOpen(false, 5s));
}

TEST_F(Form1Link, ChangingTheRateWhileConnectedWritesNothing) {
    connectTo(moduleA);
    // The open port is reconfigured in place: the module sees 19200, but no new probe is written.
    choose(ratePicker(), "19200");
    EXPECT_TRUE(waitUntil([&] { return moduleA.hostBaudRate() == 19200; }));
    settle();
    EXPECT_EQ(moduleA.received(), "AT");
    EXPECT_TRUE(form.ComPort1.connected());
    EXPECT_TRUE(dialogs.requests().empty());
}

TEST_F(Form1Link, CustomRunsTheLineAtNineThousandSixHundred) {
    choose(ratePicker(), "38400");
    connectTo(moduleA);
    EXPECT_EQ(moduleA.hostBaudRate(), 38400);
    // "Custom" leaves the port at brCustom while the line runs at 9600.
    choose(ratePicker(), "Custom");
    EXPECT_TRUE(waitUntil([&] { return moduleA.hostBaudRate() == 9600; }));
    EXPECT_EQ(form.ComPort1.baudRate(), TBaudRate::brCustom);
}

TEST_F(Form1Link, ClosingTheWindowWhileConnectedReleasesThePort) {
    connectTo(moduleA);
    // Closing the window closes the port without asking anything.
    form.close();
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(form.ComPort1.connected());
    EXPECT_TRUE(moduleA.waitForHostOpen(false, 5s));
    EXPECT_TRUE(dialogs.requests().empty());
}

TEST_F(Form1Link, TheRatePickerShowsTheSixteenRatesWithNineThousandSixHundredSelected) {
    QStringList entries;
    for (int i = 0; i < ratePicker()->count(); ++i)
        entries << ratePicker()->itemText(i);
    EXPECT_EQ(entries,
              QStringList({"Custom", "110", "300", "600", "1200", "2400", "4800", "9600", "14400",
                           "19200", "38400", "56000", "57600", "115200", "128000", "256000"}));
    EXPECT_EQ(ratePicker()->currentText(), "9600");
    // The rate picker only offers its sixteen entries; no rate can be typed.
    EXPECT_FALSE(ratePicker()->isEditable());
}

TEST_F(Form1Link, ThePortPickerListsThePortsPresentWhenTheWindowWasMade) {
    EXPECT_FALSE(portPicker()->isEditable());
    EXPECT_GE(portPicker()->findText(portName(moduleA)), 0);
    EXPECT_GE(portPicker()->findText(portName(moduleB)), 0);
    // "COM1", the port's name at start, is not among them: nothing is selected.
    EXPECT_EQ(portPicker()->currentIndex(), -1);

    // Made after the fixture's form, so only a form made later lists it: the port list is read
    // once, when a form is built.
    VirtualModule pluggedInLater(registeredModule());
    TForm1 nextStart;
    EXPECT_EQ(portPicker()->findText(portName(pluggedInLater)), -1);
    EXPECT_GE(component<QComboBox>(nextStart, "ComComboBox1")->findText(portName(pluggedInLater)),
              0);
}

} // namespace
