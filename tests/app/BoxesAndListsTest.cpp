// SPDX-License-Identifier: GPL-3.0-or-later
// How the boxes and the drop-down lists look next to the window: the boxes draw in
// the window's font family (the system's message font where there is one), and a
// list opens below its field.
#include "DialogSeam.h"
#include "ProgramFonts.h"
#include "SystemBoxes.h"
#include "TStyleManager.h"
#include "Unit1.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMessageBox>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

class UnderTheStyle : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(TStyleManager::TrySetStyle("Cobalt XEMedia", false)); }
    void TearDown() override { qApp->setStyleSheet(QString()); }
};

using BoxesAndLists = UnderTheStyle;

} // namespace

TEST_F(BoxesAndLists, EveryBoxDrawsItsTextInTheBoxFont) {
    // Linux names no message font, so the boxes take the window's family.
    ASSERT_FALSE(systemMessageFont().has_value());
    EXPECT_EQ(QApplication::font().family(), windowFontFamily());

    TForm1 form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.activateWindow();
    // Each kind of box, as the dialog seam makes it.
    for (const QMessageBox::Icon icon :
         {QMessageBox::NoIcon, QMessageBox::Information, QMessageBox::Critical}) {
        const std::unique_ptr<QMessageBox> box =
            DialogSeam::makeMessageBox({DialogKind::PlainMessage, QString(), icon, QMessageBox::Ok,
                                        QStringLiteral("Not connected to bluetooth module...")});
        box->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(box.get()));
        auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->font().family(), windowFontFamily()) << icon;
        EXPECT_EQ(label->font().pointSizeF(), QApplication::font().pointSizeF()) << icon;
        EXPECT_EQ(QFontInfo(label->font()).family(), QFontInfo(QApplication::font()).family())
            << icon;
    }
    EXPECT_EQ(form.font().pointSize(), 8);
}

TEST_F(BoxesAndLists, EveryDropDownListOpensBelowItsField) {
    TForm1 form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    for (const char* name : {"ComComboBox1", "ComComboBox2", "ComboBox1"}) {
        SCOPED_TRACE(name);
        auto* combo = form.findChild<QComboBox*>(QString::fromLatin1(name));
        ASSERT_NE(combo, nullptr);
        // A computer without serial ports gives an empty port list, which has no
        // list to open.
        if (combo->count() == 0)
            combo->addItems({QStringLiteral("/dev/ttyS0"), QStringLiteral("/dev/ttyUSB0")});
        // The last entry chosen: a list opened as a menu would put it over the field.
        combo->setCurrentIndex(combo->count() - 1);
        combo->showPopup();
        QWidget* list = combo->view()->window();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(list));
        const QPoint fieldBottomLeft = combo->mapToGlobal(QPoint(0, combo->height() - 1));
        EXPECT_GE(list->geometry().top(), fieldBottomLeft.y());
        EXPECT_EQ(list->geometry().left(), fieldBottomLeft.x());
        EXPECT_GE(list->width(), combo->width());
        combo->hidePopup();
    }
}
