// SPDX-License-Identifier: GPL-3.0-or-later
#include "DialogSeam.h"

#include "SystemBoxes.h"

#include <QApplication>
#include <QLabel>

namespace {
DialogHandler& currentHandler() {
    static DialogHandler handler;
    return handler;
}
} // namespace

namespace DialogSeam {

QMessageBox::StandardButton show(const DialogRequest& request) {
    const DialogHandler& handler = currentHandler();
    if (handler)
        return handler(request);
    // The Info notice is the system's own message box where the system has one.
    return request.kind == DialogKind::InfoNotice ? execSystemMessageBox(request)
                                                  : execMessageBox(request);
}

DialogHandler setHandler(DialogHandler handler) {
    DialogHandler previous = std::move(currentHandler());
    currentHandler() = std::move(handler);
    return previous;
}

QMessageBox::StandardButton execMessageBox(const DialogRequest& request) {
    const std::unique_ptr<QMessageBox> box = makeMessageBox(request);
    return static_cast<QMessageBox::StandardButton>(box->exec());
}

std::unique_ptr<QMessageBox> makeMessageBox(const DialogRequest& request) {
    auto box = std::make_unique<QMessageBox>(request.icon, request.title, request.text,
                                             request.buttons, QApplication::activeWindow());
    box->setWindowModality(Qt::ApplicationModal);
    // Qt gives a message box, by its class, the platform's own message-box font, and
    // gives it again when it reads the platform's fonts. On Windows that is the face
    // the system metrics name, which may be one Qt's font list lacks ("MS Shell Dlg"
    // under Wine), so Qt falls back to a face of its own choosing, a serif one there.
    // The application's font is that font as the system draws it.
    box->setFont(QApplication::font());
    // Without an icon, QMessageBox still keeps its empty icon label, which
    // assistive technology would read out as a blank text.
    if (request.icon == QMessageBox::NoIcon) {
        if (auto* iconLabel = box->findChild<QLabel*>(QStringLiteral("qt_msgboxex_icon_label")))
            iconLabel->hide();
    }
    return box;
}

} // namespace DialogSeam
