#pragma once

#include <QWidget>

#include <memory>

namespace Ui {
class TForm1;
}
class QCloseEvent;
class QShowEvent;

// The main window. Its components, their places and fixed properties live in
// Unit1.ui; this class loads them and wires each event to its handler.
class TForm1 : public QWidget {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

public slots:
    void Button4Click();
    void Button5Click();
    // Runs on every close of the window; the close is never refused.
    void FormCloseQuery(bool& canClose);

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void centerOnScreen();

    std::unique_ptr<Ui::TForm1> ui;
    bool m_placed = false;
};
