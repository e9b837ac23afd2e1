// SPDX-License-Identifier: GPL-3.0-or-later
#include "TApplication.h"

#include "ProgramBoxes.h"
#include "ProgramFonts.h"
#include "ProjectInfo.h"

#include <QFileInfo>

static void initAppResources() {
    Q_INIT_RESOURCE(app);
}

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
    // The resources sit in a static library; nothing would pull them in otherwise.
    initAppResources();
    // The window's font must reach its components under the style sheet too.
    setAttribute(Qt::AA_UseStyleSheetPropagationInWidgetStyles);
    // Every window but the main one (which sets its own) takes the application's
    // font: the boxes.
    setFont(boxFont());
    setApplicationVersion(QString::fromLatin1(projectVersion));
    // Wayland matches the window to its desktop entry by this name.
    setDesktopFileName(QString::fromLatin1(applicationId));
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        showException(std::current_exception());
        return false;
    }
}

QString TApplication::title() {
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

void TApplication::guard(const std::function<void()>& handler) noexcept {
    try {
        handler();
    } catch (...) {
        showException(std::current_exception());
    }
}

void TApplication::showException(const std::exception_ptr& error) noexcept {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        showErrorBox(QString::fromUtf8(e.what()));
    } catch (...) {
        showErrorBox(QStringLiteral("Unknown error"));
    }
}
