// SPDX-License-Identifier: GPL-3.0-or-later
#include "DialogRecorder.h"
#include "TApplication.h"
#include "TStyleManager.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {
// Each test ends by clearing the application's style sheet, so a style applied by one test cannot
// leak into the next test's look or its empty-sheet checks.
class StyleManager : public ::testing::Test {
protected:
    ~StyleManager() override { qApp->setStyleSheet(QString()); }
};

// Reads the style sheet linked into the resources at this path; if the open fails, a test failure
// is recorded and the result is empty, which cannot equal an applied sheet.
QString linkedStyleSheet() {
    QFile file(":/VCLSTYLE/COBALTXEMEDIA.qss");
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QString::fromUtf8(file.readAll());
}
} // namespace

TEST_F(StyleManager, TheCobaltStyleIsLinked) {
    EXPECT_EQ(TStyleManager::styleNames(), QStringList{"Cobalt XEMedia"});
}

TEST_F(StyleManager, FindsTheStyleWhateverTheCaseOfItsName) {
    DialogRecorder dialogs;
    // The three spellings differ only in case; the sheet is cleared before each one, so the
    // equality shows that this call applied it, not an earlier pass.
    for (const char* name : {"Cobalt XEMedia", "cobalt xemedia", "COBALT XEMEDIA"}) {
        SCOPED_TRACE(name);
        qApp->setStyleSheet(QString());
        EXPECT_TRUE(TStyleManager::TrySetStyle(name, true));
        EXPECT_EQ(qApp->styleSheet(), linkedStyleSheet());
    }
    // A found style asks for no dialog, even though each call allows one.
    EXPECT_TRUE(dialogs.requests().empty());
}

TEST_F(StyleManager, AMissingStyleSaysSoInGermanAndKeepsTheLook) {
    DialogRecorder dialogs;
    // "Cobalt" is only the start of the linked name "Cobalt XEMedia", so a prefix is not enough to
    // find a style.
    EXPECT_FALSE(TStyleManager::TrySetStyle("Cobalt", true));
    EXPECT_TRUE(qApp->styleSheet().isEmpty());

    ASSERT_EQ(dialogs.requests().size(), 1u);
    const DialogRequest& error = dialogs.requests().front();
    EXPECT_EQ(error.kind, DialogKind::StyleError);
    EXPECT_EQ(error.icon, QMessageBox::Critical);
    EXPECT_EQ(error.buttons, QMessageBox::Close);
    EXPECT_EQ(error.text, "Stil 'Cobalt' nicht gefunden");
}

TEST_F(StyleManager, AMissingStyleStaysQuietWhenNoDialogIsWanted) {
    DialogRecorder dialogs;
    EXPECT_FALSE(TStyleManager::TrySetStyle("Nope", false));
    EXPECT_TRUE(dialogs.requests().empty());
}
