#include "ConnectedForm.h"

#include "DialogSeam.h"

#include <QPushButton>

#include <chrono>
#include <cstdio>
#include <stdexcept>

using namespace std::chrono_literals;

ConnectedForm::OffscreenPlatform::OffscreenPlatform() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

ConnectedForm::ConnectedForm(int& argc, char** argv)
    : m_application(argc, argv), m_module(VirtualModule::Options::recordOnly()) {
    DialogSeam::setHandler([](const DialogRequest& request) {
        std::printf("box: %s\n", qPrintable(request.text));
        return QMessageBox::Ok;
    });
    m_form.show();
    m_form.ComPort1.setPort(m_module.devicePath());
    m_form.findChild<QPushButton*>("Button1")->click();
    if (!m_form.ComPort1.connected() || !m_module.waitForReceived("AT", 5s))
        throw std::runtime_error("could not connect to the virtual module");
    m_memo = m_form.findChild<QPlainTextEdit*>("Memo1");
}

long long shownCharacters(const QTextDocument& document) {
    return document.characterCount() - document.blockCount();
}
