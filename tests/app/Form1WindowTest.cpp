// SPDX-License-Identifier: GPL-3.0-or-later
#include "DialogRecorder.h"
#include "TApplication.h"
#include "TStyleManager.h"
#include "Unit1.h"
#include "VirtualModule.h"

#include <QCloseEvent>
#include <QFontDatabase>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <string>

// Checks window-level behaviour: caption, fixed size and title-bar buttons, centring on screen,
// font and style, the Info and Close buttons, accepting every close even when closing the port
// fails, Return and keypad Enter on focused buttons, and fresh initial values for each new window.
// Each test builds its own TForm1; tests that produce dialogs or open a port also create a
// DialogRecorder or a VirtualModule first.
TEST(Form1Window, HasItsCaptionFixedClientSizeAndNoMaximizeButton) {
    TForm1 form;
    EXPECT_EQ(form.objectName(), "Form1");
    EXPECT_EQ(form.windowTitle(), "Quenlo Bluetooth Configurator");
    EXPECT_EQ(form.size(), QSize(368, 280));
    EXPECT_EQ(form.minimumSize(), QSize(368, 280));
    // Minimum and maximum equal to the size fix it at 368 by 280.
    EXPECT_EQ(form.maximumSize(), QSize(368, 280));

    const Qt::WindowFlags flags = form.windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::WindowSystemMenuHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_FALSE(form.windowIcon().isNull());
}

TEST(Form1Window, CannotBeResized) {
    TForm1 form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // The resize is clamped back to the fixed size.
    form.resize(600, 500);
    EXPECT_EQ(form.size(), QSize(368, 280));
}

TEST(Form1Window, OpensCentredOnTheScreen) {
    TForm1 form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // The frame's centre against the centre of the screen's available area; up to 2 pixels are
    // allowed for rounding.
    const QPoint offset =
        form.frameGeometry().center() - form.screen()->availableGeometry().center();
    EXPECT_LE(offset.manhattanLength(), 2);
}

TEST(Form1Window, UsesTahomaEightPointOrAnInstalledFallback) {
    TForm1 form;
    const QString family = form.font().family();
    EXPECT_TRUE(QFontDatabase::hasFamily(family)) << family.toStdString();
    // The preferred family is only required where it is installed; elsewhere any installed family
    // at 8 points passes.
    if (QFontDatabase::hasFamily("Tahoma")) {
        EXPECT_EQ(family, "Tahoma");
    }
    EXPECT_EQ(form.font().pointSize(), 8);
    // Children take the window's font.
    EXPECT_EQ(form.findChild<QWidget*>("Button1")->font().family(), family);
}

TEST(Form1Window, ComponentsKeepTheWindowFontUnderTheStyle) {
    ASSERT_TRUE(TStyleManager::TrySetStyle("Cobalt XEMedia", false));
    {
        TForm1 form;
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        for (const char* name : {"Button6", "GroupBox1", "Edit2", "ComboBox1", "Memo1"}) {
            const QFont font = form.findChild<QWidget*>(name)->font();
            EXPECT_EQ(font.family(), form.font().family()) << name;
            EXPECT_EQ(font.pointSize(), 8) << name;
        }
    }
    // Clears the application style sheet so later tests do not run under it.
    qApp->setStyleSheet(QString());
}

TEST(Form1Window, InfoShowsTheGermanNoticeWithEmptyTitleAndChangesNothing) {
    DialogRecorder dialogs;
    TForm1 form;
    form.show();
    QTest::mouseClick(form.findChild<QPushButton*>("Button5"), Qt::LeftButton);

    // Exactly one dialog, an information notice with an empty title and only an Ok button.
    ASSERT_EQ(dialogs.requests().size(), 1u);
    const DialogRequest& info = dialogs.requests().front();
    EXPECT_EQ(info.kind, DialogKind::InfoNotice);
    EXPECT_TRUE(info.title.isEmpty());
    EXPECT_EQ(info.icon, QMessageBox::Information);
    EXPECT_EQ(info.buttons, QMessageBox::Ok);
    EXPECT_TRUE(info.text.contains("Quenlo Bluetooth Configurator"));
    EXPECT_TRUE(info.text.contains("©"));
    EXPECT_TRUE(form.isVisible());
}

TEST(Form1Window, CloseButtonClosesTheWindow) {
    DialogRecorder dialogs;
    TForm1 form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QTest::mouseClick(form.findChild<QPushButton*>("Button4"), Qt::LeftButton);
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(dialogs.requests().empty());
}

TEST(Form1Window, EveryCloseIsAccepted) {
    DialogRecorder dialogs;
    // Closed, connected, and connected to a module unplugged just before, so that
    // closing the port fails.
    for (const char* state : {"closed", "connected", "unplugged"}) {
        SCOPED_TRACE(state);
        VirtualModule module;
        TForm1 form;
        form.ComPort1.setPort(module.devicePath());
        form.show();
        if (std::string(state) != "closed") {
            QTest::mouseClick(form.findChild<QPushButton*>("Button1"), Qt::LeftButton);
            ASSERT_TRUE(form.ComPort1.connected());
            ASSERT_TRUE(module.waitForHostOpen(true, std::chrono::seconds(5)));
        }
        if (std::string(state) == "unplugged")
            module.hangUp();
        dialogs.clear();
        QCloseEvent closeEvent;
        // The event starts ignored, so isAccepted afterwards proves the form's handler accepted
        // it.
        closeEvent.ignore();
        QApplication::sendEvent(&form, &closeEvent);
        EXPECT_TRUE(closeEvent.isAccepted());
        EXPECT_FALSE(form.ComPort1.connected());
        if (std::string(state) == "unplugged") {
            // When the module is gone, closing the port shows one error dialog, yet the close is
            // still accepted and the port counts as closed.
            ASSERT_EQ(dialogs.requests().size(), 1u);
            EXPECT_EQ(dialogs.requests().front().text, "PurgeComm function failed (Error: 5)");
        } else {
            EXPECT_TRUE(dialogs.requests().empty());
            EXPECT_TRUE(module.waitForHostOpen(false, std::chrono::seconds(5)));
        }
    }
}

TEST(Form1Window, ReturnAndKeypadEnterPressTheFocusedButton) {
    DialogRecorder dialogs;
    VirtualModule module;
    TForm1 form;
    form.ComPort1.setPort(module.devicePath());
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    // Close last: it closes the window.
    for (const char* name : {"Button1", "Button2", "Button3", "Button6", "Button5", "Button4"}) {
        SCOPED_TRACE(name);
        auto* pushButton = form.findChild<QPushButton*>(name);
        pushButton->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(pushButton->hasFocus());
        QSignalSpy clicks(pushButton, &QPushButton::clicked);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(clicks.count(), 1) << "Return";
        // Return on Button4 closes the window, so the keypad Enter press is skipped and the loop
        // ends.
        if (std::string(name) == "Button4")
            break;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter, Qt::KeypadModifier);
        EXPECT_EQ(clicks.count(), 2) << "keypad Enter";
    }
    EXPECT_FALSE(form.isVisible()) << "Close did not close the window";
    // Connect, then Disconnect; the module heard the probe (its reader may still be
    // on its way to it).
    EXPECT_TRUE(module.waitForReceived("AT", std::chrono::seconds(5)));
    // Only the first two bytes are checked, since more may have arrived after the probe.
    EXPECT_EQ(module.received().substr(0, 2), "AT");
    EXPECT_FALSE(form.ComPort1.connected());
}

TEST(Form1Window, ASecondWindowStartsWithTheInitialValuesAgain) {
    {
        TForm1 first;
        first.findChild<QLineEdit*>("Edit1")->setText("changed");
    }
    // The first form and its edit are gone, and a new form shows "BTNAME" again.
    TForm1 second;
    EXPECT_EQ(second.findChild<QLineEdit*>("Edit1")->text(), "BTNAME");
}
