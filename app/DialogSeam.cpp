#include "DialogSeam.h"

#include <QApplication>

namespace {
DialogHandler& currentHandler() {
    static DialogHandler handler;
    return handler;
}
} // namespace

namespace DialogSeam {

QMessageBox::StandardButton show(const DialogRequest& request) {
    const DialogHandler& handler = currentHandler();
    return handler ? handler(request) : execMessageBox(request);
}

DialogHandler setHandler(DialogHandler handler) {
    DialogHandler previous = std::move(currentHandler());
    currentHandler() = std::move(handler);
    return previous;
}

QMessageBox::StandardButton execMessageBox(const DialogRequest& request) {
    QMessageBox box(request.icon, request.title, request.text, request.buttons,
                    QApplication::activeWindow());
    box.setWindowModality(Qt::ApplicationModal);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

} // namespace DialogSeam
