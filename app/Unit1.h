// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ComPort.h"
#include "ConversationDriver.h"
#include "ModuleReport.h"
#include "ModuleSession.h"

#include <QWidget>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Ui {
class TForm1;
}
class AnswerBox;
class StatusLine;
class QCloseEvent;
class QLineEdit;
class QShowEvent;

// The main window. Its components, their places and fixed properties live in
// Unit1.ui; this class loads them, owns the serial port ComPort1 and wires each
// event to its handler. Every handler runs on the user-interface thread.
class TForm1 : public QWidget {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    TComPort ComPort1;

    // The window is still talking to the module: finding its set or sending a setting.
    bool talkingToModule() const;

public slots:
    void Button1Click(); // Connect / Disconnect
    void Button2Click(); // Set Name
    void Button3Click(); // Set Pin
    void Button4Click(); // Close
    void Button5Click(); // Info
    void Button6Click(); // Set Baudrate
    void ComPort1AfterOpen();
    void ComPort1AfterClose();
    void ComPort1RxChar(int count);
    // Runs on every close of the window; the close is never refused.
    void FormCloseQuery(bool& canClose);

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // ComPort1's poster and its open, close and receive events to this window's handlers.
    void wirePortEvents();
    // The Connect button's caption follows the port's state.
    void showLinkState();
    // The position of ComboBox1's selected entry, -1 when none is.
    int selectedModuleRate() const;
    void centerOnScreen();

    // The box's text when the link is open and every command set could take it;
    // otherwise nothing, and why is said.
    std::optional<std::u16string> sendableText(const QLineEdit& box,
                                               const char16_t* (*refusal)(std::u16string_view));
    // The user changed the port's rate in its picker.
    void portRateChosen();

    // The probe written on every open, and the checks every set makes of what the
    // user typed; refusals are said in a plain message box.
    ModuleSession m_session;
    std::unique_ptr<Ui::TForm1> ui;
    std::unique_ptr<AnswerBox> m_answers; // Memo1's receive side
    std::unique_ptr<StatusLine> m_status; // Label1
    // The conversation that finds the module's set and sends each setting in it, and
    // what the window says of it.
    std::unique_ptr<ModuleReport> m_report;
    std::unique_ptr<ConversationDriver> m_driver;
    bool m_placed = false;
};
