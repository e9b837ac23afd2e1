#pragma once

#include "ComPort.h"

#include <QWidget>

#include <memory>
#include <string>
#include <string_view>

namespace Ui {
class TForm1;
}
class AnswerBox;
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

public slots:
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void Button5Click();
    void Button6Click();
    void ComPort1AfterOpen();
    void ComPort1AfterClose();
    void ComPort1RxChar(int count);
    // Runs on every close of the window; the close is never refused.
    void FormCloseQuery(bool& canClose);

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void connectPort();
    // Checks the link, then the box's text; refused text is said, accepted text goes
    // out as the command built from it, unchanged.
    void sendFromBox(const QLineEdit* box, bool (*accepts)(std::u16string_view),
                     const char16_t* refusal, std::u16string (*command)(std::u16string_view));
    // The Connect button's caption follows the port's state.
    void showLinkState();
    // True when the port is open; otherwise says so and the command goes no further.
    bool linkIsOpen();
    // The position of ComboBox1's selected entry, -1 when none is.
    int selectedModuleRate() const;
    void centerOnScreen();

    std::unique_ptr<Ui::TForm1> ui;
    std::unique_ptr<AnswerBox> m_answers; // Memo1's receive side
    bool m_placed = false;
};
