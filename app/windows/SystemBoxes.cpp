// SPDX-License-Identifier: GPL-3.0-or-later
// Windows: MessageBoxW, and the message font of the non-client metrics (what
// Windows' own message boxes are drawn in: Segoe UI on current Windows).
#include "SystemBoxes.h"

#include <QApplication>
#include <QWidget>

#include <windows.h>

namespace {

UINT iconFlag(QMessageBox::Icon icon) {
    switch (icon) {
    case QMessageBox::Information:
        return MB_ICONINFORMATION;
    case QMessageBox::Warning:
        return MB_ICONWARNING;
    case QMessageBox::Critical:
        return MB_ICONERROR;
    case QMessageBox::Question:
        return MB_ICONQUESTION;
    case QMessageBox::NoIcon:
        break;
    }
    return 0;
}

const wchar_t* wideText(const QString& text) {
    // QString holds UTF-16, which is what wchar_t is on Windows.
    return reinterpret_cast<const wchar_t*>(text.utf16());
}

} // namespace

QMessageBox::StandardButton execSystemMessageBox(const DialogRequest& request) {
    // MessageBoxW has no single Close or Yes button; those boxes stay Qt's.
    if (request.buttons != QMessageBox::Ok)
        return DialogSeam::execMessageBox(request);
    QWidget* active = QApplication::activeWindow();
    // The owner is disabled while the box is up, so the box is modal to it; the
    // box's own loop still dispatches Qt's posted events (the port's receive tasks).
    // Qt hands the native window out as an integer, the HWND's value.
    // NOLINTNEXTLINE(performance-no-int-to-ptr)
    const HWND owner = active != nullptr ? reinterpret_cast<HWND>(active->winId()) : nullptr;
    const int chosen = MessageBoxW(owner, wideText(request.text), wideText(request.title),
                                   iconFlag(request.icon) | MB_OK);
    if (chosen == 0) // the box could not be made: the notice is still shown
        return DialogSeam::execMessageBox(request);
    return QMessageBox::Ok;
}

std::optional<QFont> systemMessageFont() {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, metrics.cbSize, &metrics, 0))
        return std::nullopt;
    const LOGFONTW& message = metrics.lfMessageFont;
    const HDC screen = GetDC(nullptr);
    if (screen == nullptr)
        return std::nullopt;
    // The face the system really draws with: the metrics may name a face that only
    // the font substitutes resolve ("MS Shell Dlg" under Wine), which Qt's font
    // list does not hold, so Qt would fall back to a face of its own choosing.
    wchar_t face[LF_FACESIZE] = {};
    const HFONT font = CreateFontIndirectW(&message);
    if (font != nullptr) {
        const HGDIOBJ previous = SelectObject(screen, font);
        GetTextFaceW(screen, LF_FACESIZE, face);
        SelectObject(screen, previous);
        DeleteObject(font);
    }
    // The metrics are in pixels at the system's DPI: a negative height is the
    // character height, which is what a point size measures.
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    if (face[0] == L'\0')
        return std::nullopt;
    QFont result(QString::fromWCharArray(face));
    if (message.lfHeight < 0 && dpi > 0)
        result.setPointSizeF(-message.lfHeight * 72.0 / dpi);
    if (message.lfWeight > 0)
        result.setWeight(static_cast<QFont::Weight>(message.lfWeight));
    result.setItalic(message.lfItalic != 0);
    return result;
}
