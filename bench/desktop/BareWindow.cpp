// SPDX-License-Identifier: GPL-3.0-or-later
// The bare reference of the desktop benchmark: a Qt window with one QPlainTextEdit,
// as large as the program's window and the box where the answer box is, nothing
// else. Given a device, it opens it raw and appends each read to the box as a line
// of its own, on the UI thread, as a plain Qt terminal would.
//
// Run: bare_window [DEVICE]   (reports on standard output, see ShownReport.h)

#include "ShownReport.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QSocketNotifier>
#include <QWidget>

#include <cstdio>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace {

int openRaw(const char* device) {
    const int fd = ::open(device, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    termios settings{};
    if (::tcgetattr(fd, &settings) == 0) {
        ::cfmakeraw(&settings);
        ::tcsetattr(fd, TCSANOW, &settings);
    }
    return fd;
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("bare reference"));
    window.setFixedSize(368, 280);
    QPlainTextEdit box(&window);
    box.setGeometry(12, 140, 347, 91);
    window.show();

    if (argc > 1) {
        const int fd = openRaw(argv[1]);
        if (fd < 0) {
            std::perror(argv[1]);
            return 1;
        }
        auto* input = new QSocketNotifier(fd, QSocketNotifier::Read, &box);
        QObject::connect(input, &QSocketNotifier::activated, &box, [fd, &box] {
            static char buffer[65536];
            const ssize_t length = ::read(fd, buffer, sizeof buffer);
            if (length > 0)
                box.appendPlainText(QString::fromLatin1(buffer, length));
        });
    }
    reportShownText(box);
    return application.exec();
}
