#include "Unit1.h"
#include "ui_Unit1.h"

#include "NumbersOnlyFilter.h"
#include "ProgramBoxes.h"
#include "TApplication.h"

#include <QCloseEvent>
#include <QFontDatabase>
#include <QScreen>

namespace {
const QString kInfoNotice =
    QStringLiteral("Quenlo Bluetooth Configurator\n\n"
                   "Stellt Namen, PIN und Baudrate eines seriellen Bluetooth-Moduls über "
                   "AT-Befehle ein und zeigt jede Antwort des Moduls an.\n\n"
                   "© 2026 Quenlo-Projekt");

// Tahoma where it is installed; else a sans of about its width, so that the
// captions still fit their fixed places; else the platform's own sans font.
// Only installed families count: fontconfig would quietly substitute any name.
QString windowFontFamily() {
    for (const QString& family :
         {QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans Condensed")}) {
        if (QFontDatabase::hasFamily(family))
            return family;
    }
    return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
}
} // namespace

TForm1::TForm1(QWidget* parent) : QWidget(parent), ui(std::make_unique<Ui::TForm1>()) {
    ui->setupUi(this);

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

    connect(ui->Button4, &QPushButton::clicked, this, guarded(this, &TForm1::Button4Click));
    connect(ui->Button5, &QPushButton::clicked, this, guarded(this, &TForm1::Button5Click));
}

TForm1::~TForm1() = default;

void TForm1::Button4Click() {
    close();
}

void TForm1::Button5Click() {
    showInfoNotice(kInfoNotice);
}

void TForm1::FormCloseQuery(bool& canClose) {
    canClose = true;
}

void TForm1::closeEvent(QCloseEvent* event) {
    bool canClose = false;
    TApplication::guard([&] { FormCloseQuery(canClose); });
    event->setAccepted(canClose);
}

void TForm1::showEvent(QShowEvent* event) {
    // Centred once, when first shown: only then is the frame around the window known.
    if (!m_placed) {
        m_placed = true;
        centerOnScreen();
    }
    QWidget::showEvent(event);
}

void TForm1::centerOnScreen() {
    const QScreen* screen = this->screen();
    if (screen == nullptr)
        return;
    QRect frame = frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
}
