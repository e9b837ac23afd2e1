// SPDX-License-Identifier: GPL-3.0-or-later
#include "DialogRecorder.h"

namespace {
// Walks the flag bits from the lowest standard button upward, so the answer is the set button with
// the smallest value; a request with no buttons gets NoButton.
QMessageBox::StandardButton firstButton(QMessageBox::StandardButtons buttons) {
    for (unsigned bit = QMessageBox::FirstButton; bit <= QMessageBox::LastButton; bit <<= 1) {
        if (buttons.testFlag(static_cast<QMessageBox::StandardButton>(bit)))
            return static_cast<QMessageBox::StandardButton>(bit);
    }
    return QMessageBox::NoButton;
}
} // namespace

DialogRecorder::DialogRecorder() {
    // The handler in place before is kept so the destructor can put it back; each request is
    // stored before it is answered.
    m_previous = DialogSeam::setHandler([this](const DialogRequest& request) {
        m_requests.push_back(request);
        return firstButton(request.buttons);
    });
}

DialogRecorder::~DialogRecorder() {
    // Hands back the handler saved at construction.
    DialogSeam::setHandler(std::move(m_previous));
}
