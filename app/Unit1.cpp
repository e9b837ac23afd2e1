// SPDX-License-Identifier: GPL-3.0-or-later
#include "Unit1.h"
#include "ui_Unit1.h"

#include "AnswerBox.h"
#include "AnswerEdit.h"
#include "ComboBoxNames.h"
#include "LineText.h"
#include "ModuleRates.h"
#include "NumbersOnlyFilter.h"
#include "PortDetails.h"
#include "PortRate.h"
#include "ProgramBoxes.h"
#include "ProgramFonts.h"
#include "StatusLine.h"
#include "TApplication.h"

#include <QCloseEvent>
#include <QScopeGuard>
#include <QScreen>

namespace {
const QString kInfoNotice =
    QStringLiteral("Quenlo Bluetooth Configurator\n\n"
                   "Stellt Namen, PIN und Baudrate eines seriellen Bluetooth-Moduls über "
                   "AT-Befehle ein und zeigt jede Antwort des Moduls an.\n\n"
                   "© 2026 Quenlo-Projekt");

// The session says why it sends nothing (no link, an input it refuses) in the plain box.
void sayRefusal(std::u16string_view message) {
    showPlainMessage(QStringView(message).toString());
}

} // namespace

TForm1::TForm1(QWidget* parent)
    : QWidget(parent), m_session(ComPort1, sayRefusal), ui(std::make_unique<Ui::TForm1>()) {
    readComboBoxesByTheirNames();
    ui->setupUi(this);
    m_answers = std::make_unique<AnswerBox>(*ui->Memo1);
    m_status = std::make_unique<StatusLine>(*ui->Label1);
    m_report = std::make_unique<ModuleReport>(
        *m_status, [this] { return isBluetoothLink(ComPort1.port()); },
        [this] { ui->ComComboBox2->showPortSetting(); });
    m_driver = std::make_unique<ConversationDriver>(
        ComPort1, [this](ConversationDriver::Request request, const Outcome& outcome) {
            m_report->say(request, outcome);
        });

    // Fixed size, system menu, minimize and close: no maximize button.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(size());

    QFont windowFont = font();
    windowFont.setFamily(windowFontFamily());
    setFont(windowFont);

    // The window is painted in the button-face colour.
    QPalette facePalette = palette();
    facePalette.setColor(QPalette::Window, facePalette.color(QPalette::Button));
    setPalette(facePalette);
    setAutoFillBackground(true);

    ui->Edit2->installEventFilter(new NumbersOnlyFilter(ui->Edit2));

    wirePortEvents();
    for (TComComboBox* picker : {ui->ComComboBox1, ui->ComComboBox2}) {
        picker->setGuard(&TApplication::guard);
        picker->setComPort(&ComPort1);
    }
    // After the picker's own handler, which gives the rate to the port.
    connect(ui->ComComboBox2, &QComboBox::activated, this, guarded(this, &TForm1::portRateChosen));

    connect(ui->Button1, &QPushButton::clicked, this, guarded(this, &TForm1::Button1Click));
    connect(ui->Button2, &QPushButton::clicked, this, guarded(this, &TForm1::Button2Click));
    connect(ui->Button3, &QPushButton::clicked, this, guarded(this, &TForm1::Button3Click));
    connect(ui->Button4, &QPushButton::clicked, this, guarded(this, &TForm1::Button4Click));
    connect(ui->Button5, &QPushButton::clicked, this, guarded(this, &TForm1::Button5Click));
    connect(ui->Button6, &QPushButton::clicked, this, guarded(this, &TForm1::Button6Click));
}

TForm1::~TForm1() = default;

bool TForm1::talkingToModule() const {
    return m_driver->busy();
}

void TForm1::wirePortEvents() {
    // The watch thread hands each event over as a task to run here, on the
    // user-interface thread; an error it raises is shown like any handler's.
    ComPort1.setPoster([this](TComPort::Task task) {
        QMetaObject::invokeMethod(
            this, [task = std::move(task)] { TApplication::guard(task); }, Qt::QueuedConnection);
    });
    ComPort1.onAfterOpen = [this] {
        showLinkState();
        ComPort1AfterOpen();
    };
    ComPort1.onAfterClose = [this] { ComPort1AfterClose(); };
    ComPort1.onRxChar = [this](int count) { ComPort1RxChar(count); };
}

void TForm1::Button1Click() {
    const auto showStateAtEnd = qScopeGuard([this] { showLinkState(); });
    ComPort1.setConnected(!ComPort1.connected());
}

void TForm1::Button2Click() {
    if (std::optional<std::u16string> name = sendableText(*ui->Edit1, &ModuleSession::nameRefusal))
        m_driver->setName(*name);
}

void TForm1::Button3Click() {
    if (std::optional<std::u16string> pin = sendableText(*ui->Edit2, &ModuleSession::pinRefusal))
        m_driver->setPin(*pin);
}

std::optional<std::u16string>
TForm1::sendableText(const QLineEdit& box, const char16_t* (*refusal)(std::u16string_view)) {
    if (!m_session.linkIsOpen())
        return std::nullopt;
    std::u16string text = box.text().toStdU16String();
    if (const char16_t* why = refusal(text)) {
        showPlainMessage(QString::fromUtf16(why));
        return std::nullopt;
    }
    return text;
}

void TForm1::Button4Click() {
    close();
}

void TForm1::Button5Click() {
    showInfoNotice(kInfoNotice);
}

void TForm1::Button6Click() {
    if (!m_session.linkIsOpen())
        return;
    const int position = selectedModuleRate();
    if (position < 0 || position >= ModuleRates::kCount)
        return;
    m_driver->setModuleRate(ModuleRates::kRates[static_cast<std::size_t>(position)]);
}

void TForm1::portRateChosen() {
    if (ComPort1.connected())
        m_driver->lineRateChanged(portRate(ComPort1));
}

int TForm1::selectedModuleRate() const {
    // The box's edit field shows the selected entry; typed text that equals an entry
    // is that entry, and any other text selects none (-1). QComboBox's own current
    // index would still name the entry chosen before the typing.
    return ui->ComboBox1->findText(ui->ComboBox1->currentText(),
                                   Qt::MatchExactly | Qt::MatchCaseSensitive);
}

void TForm1::ComPort1AfterOpen() {
    m_session.probe();
    m_report->reset();
    m_driver->start(portRate(ComPort1));
}

void TForm1::ComPort1AfterClose() {
    // What the closed connection delivered is shown before the close returns;
    // nothing of it comes later.
    m_answers->flush();
    m_driver->stop();
    showLinkState();
}

void TForm1::ComPort1RxChar(int count) {
    const std::u16string received = ComPort1.readStr(count);
    // A chunk holds only characters of byte codes, so this gives back the bytes read.
    m_answers->append(textToLineBytes(received));
    m_driver->received(received);
}

void TForm1::FormCloseQuery(bool& canClose) {
    // Allowed first: a port that fails to close must not keep the window open.
    canClose = true;
    ComPort1.setConnected(false);
}

void TForm1::closeEvent(QCloseEvent* event) {
    bool canClose = true;
    std::exception_ptr failure;
    try {
        FormCloseQuery(canClose);
    } catch (...) {
        failure = std::current_exception();
    }
    event->setAccepted(canClose);
    if (failure) {
        // The port is released whatever failed; the window goes first, then the error is shown.
        hide();
        TApplication::showException(failure);
    }
}

void TForm1::showEvent(QShowEvent* event) {
    // Centred once, when first shown: only then is the frame around the window known.
    if (!m_placed) {
        m_placed = true;
        centerOnScreen();
    }
    QWidget::showEvent(event);
}

void TForm1::showLinkState() {
    ui->Button1->setText(ComPort1.connected() ? QStringLiteral("Disconnect")
                                              : QStringLiteral("Connect"));
}

void TForm1::centerOnScreen() {
    const QScreen* screen = this->screen();
    if (screen == nullptr)
        return;
    QRect frame = frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
}
