// SPDX-License-Identifier: GPL-3.0-or-later
// The window program's pieces that only Windows has, as a Windows program under
// Wine on the stage's display: the boxes' font and the port names' text.
#include "ComPort.h"
#include "DialogSeam.h"
#include "ProgramFonts.h"
#include "SystemBoxes.h"
#include "TApplication.h"
#include "TComComboBox.h"
#include "TStyleManager.h"
#include "Unit1.h"

#include <QFontDatabase>
#include <QLabel>
#include <QMessageBox>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <windows.h>

namespace {

// A value of the serial-device map for one test, removed after.
class MappedPort {
public:
    explicit MappedPort(const std::wstring& port)
        : m_name(L"\\Device\\QuenloNameTest" + std::to_wstring(GetCurrentProcessId())) {
        if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, nullptr,
                            REG_OPTION_VOLATILE, KEY_SET_VALUE, nullptr, &m_map,
                            nullptr) != ERROR_SUCCESS)
            return;
        m_written = RegSetValueExW(m_map, m_name.c_str(), 0, REG_SZ,
                                   reinterpret_cast<const BYTE*>(port.c_str()),
                                   static_cast<DWORD>((port.size() + 1) * sizeof(wchar_t))) ==
                    ERROR_SUCCESS;
    }
    ~MappedPort() {
        if (m_map == nullptr)
            return;
        RegDeleteValueW(m_map, m_name.c_str());
        RegCloseKey(m_map);
    }
    MappedPort(const MappedPort&) = delete;
    MappedPort& operator=(const MappedPort&) = delete;
    bool written() const { return m_written; }

private:
    std::wstring m_name;
    HKEY m_map = nullptr;
    bool m_written = false;
};

TEST(ProgramOnWindows, TheBoxesDrawInTheSystemsMessageFont) {
    const std::optional<QFont> message = systemMessageFont();
    ASSERT_TRUE(message.has_value());
    const QString face = message->family();
    EXPECT_EQ(QApplication::font().family().toStdString(), face.toStdString());
    EXPECT_EQ(QApplication::font().pointSizeF(), message->pointSizeF());
    // A face Qt's font list holds, found as itself: not a fallback of Qt's choosing.
    EXPECT_TRUE(QFontDatabase::families().contains(face)) << face.toStdString();
    EXPECT_EQ(QFontInfo(QApplication::font()).family().toStdString(), face.toStdString());

    ASSERT_TRUE(TStyleManager::TrySetStyle(QStringLiteral("Cobalt XEMedia"), false));
    {
        TForm1 form;
        form.show();
        form.activateWindow();
        QApplication::processEvents();
        // The box as the dialog seam makes it, owned by the window, whose own font is
        // another.
        const std::unique_ptr<QMessageBox> box = DialogSeam::makeMessageBox(
            {DialogKind::PlainMessage, TApplication::title(), QMessageBox::NoIcon, QMessageBox::Ok,
             QStringLiteral("Not connected to bluetooth module...")});
        box->show();
        QApplication::processEvents();
        const auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(QFontInfo(label->font()).family().toStdString(), face.toStdString())
            << label->font().toString().toStdString();
        EXPECT_EQ(form.font().family().toStdString(), windowFontFamily().toStdString());
        EXPECT_EQ(form.font().pointSize(), 8);
    }
    qApp->setStyleSheet(QString());
}

TEST(ProgramOnWindows, APortNameOutsideTheAnsiCodePageReachesThePickerAndThePort) {
    // e acute, Cyrillic Zhe and a CJK character: no single-byte code page has all three.
    const std::wstring port = L"COM\u00e9\u0416\u4e2d";
    const MappedPort mapped(port);
    if (!mapped.written())
        GTEST_SKIP() << "the serial device map can't be written here (needs an administrator)";
    const QString text = QString::fromStdWString(port);

    TComPort comPort;
    TComComboBox picker;
    picker.setComProperty(TComComboBox::cpPort);
    picker.setComPort(&comPort);
    const int index = picker.findText(text, Qt::MatchExactly);
    ASSERT_GE(index, 0) << "the name as the registry holds it is listed";
    picker.setCurrentIndex(index);
    picker.applySetting();
    // The port layer's names are UTF-8.
    EXPECT_EQ(comPort.port(), text.toStdString());
    // And back: the picker shows the port's name as it is.
    picker.setCurrentIndex(-1);
    picker.showPortSetting();
    EXPECT_EQ(picker.currentText(), text);
}

} // namespace

int main(int argc, char** argv) {
    TApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
