// SPDX-License-Identifier: GPL-3.0-or-later
#include "DialogRecorder.h"
#include "ProgramBoxes.h"
#include "TApplication.h"

#include <QEvent>

#include <gtest/gtest.h>

#include <stdexcept>

// withFullStop compares only the last character with '.' (U+002E). If it is above, a full stop is
// added; if it is at or below, the text stays. So ")" (U+0029) leaves the error-code message as it
// was, and an empty message stays empty.
TEST(ErrorBox, AppendsAFullStopOnlyAfterCharactersAboveIt) {
    const struct {
        QString message;
        QString shown;
    } cases[] = {
        {"x", "x."},
        {"x.", "x."},
        {"Unable to open com port (Error: 2)", "Unable to open com port (Error: 2)"},
        {"ends with a comma,", "ends with a comma,"},  // ',' is U+002C, below '.'
        {"ends with a slash/", "ends with a slash/."}, // '/' is U+002F, above '.'
        {"Umlaut ä", "Umlaut ä."},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(withFullStop(c.message), c.shown) << c.message.toStdString();
}

TEST(ErrorBox, IsTitledWithTheProgramFileNameAndShowsTheErrorIcon) {
    // The recorder takes the request in place of a real box, so each field can be read; the text
    // comes back unchanged because it ends with ")".
    DialogRecorder dialogs;
    showErrorBox("SetCommState function failed (Error: 22)");
    ASSERT_EQ(dialogs.requests().size(), 1u);
    const DialogRequest& box = dialogs.requests().front();
    EXPECT_EQ(box.kind, DialogKind::ErrorBox);
    // The program file here is the test program, app_tests.
    EXPECT_EQ(box.title, "app_tests");
    EXPECT_EQ(box.icon, QMessageBox::Critical);
    EXPECT_EQ(box.buttons, QMessageBox::Ok);
    EXPECT_EQ(box.text, "SetCommState function failed (Error: 22)");
}

TEST(ErrorBox, PlainMessageHasNoIconAndOneOk) {
    DialogRecorder dialogs;
    // The text already ends in a full stop, so it is recorded as passed.
    showPlainMessage("Not connected to bluetooth module...");
    ASSERT_EQ(dialogs.requests().size(), 1u);
    const DialogRequest& box = dialogs.requests().front();
    EXPECT_EQ(box.kind, DialogKind::PlainMessage);
    EXPECT_EQ(box.title, "app_tests");
    EXPECT_EQ(box.icon, QMessageBox::NoIcon);
    EXPECT_EQ(box.buttons, QMessageBox::Ok);
    EXPECT_EQ(box.text, "Not connected to bluetooth module...");
}

TEST(ErrorBox, AnErrorEndingAHandlerIsShownAndTheProgramGoesOn) {
    DialogRecorder dialogs;
    bool laterHandlerRan = false;
    // The first guard call throws; the box must carry the message with a full stop added, and the
    // second call must still run.
    TApplication::guard([] { throw std::runtime_error("handler failed"); });
    TApplication::guard([&] { laterHandlerRan = true; });

    ASSERT_EQ(dialogs.requests().size(), 1u);
    EXPECT_EQ(dialogs.requests().front().kind, DialogKind::ErrorBox);
    EXPECT_EQ(dialogs.requests().front().text, "handler failed.");
    EXPECT_TRUE(laterHandlerRan);
}

namespace {
// An object whose event handler fails, to reach the application's last resort.
class FailingReceiver : public QObject {
public:
    bool event(QEvent* event) override {
        // Only the User event throws; every other event gets QObject's usual handling.
        if (event->type() == QEvent::User)
            throw std::runtime_error("escaped an event handler");
        return QObject::event(event);
    }
};
} // namespace

TEST(ErrorBox, AnErrorEscapingAnEventHandlerIsCaughtByTheApplication) {
    DialogRecorder dialogs;
    FailingReceiver receiver;
    QEvent event(QEvent::User);
    // sendEvent delivers at once, so the exception leaves the handler inside this call and must be
    // caught by the application before the recorder is read.
    QCoreApplication::sendEvent(&receiver, &event);

    ASSERT_EQ(dialogs.requests().size(), 1u);
    EXPECT_EQ(dialogs.requests().front().text, "escaped an event handler.");
}
