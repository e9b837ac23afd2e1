// SPDX-License-Identifier: GPL-3.0-or-later
// Lists the visible top-level windows, one a line, for the tests that run the
// program under Wine and need what X can't tell: each window's Win32 class, its
// owner, its DPI awareness and its place in the screen's pixels.
//   window_list.exe  ->  HWND OWNER CLASS AWARENESS LEFT TOP WIDTH HEIGHT TITLE (tabs)
// HWND and OWNER in hex (0: none); AWARENESS "permonitorv2" or what else it is; the
// place is the whole window's; the title in UTF-8.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <windows.h>

namespace {

std::string utf8(const wchar_t* text, int length) {
    if (length <= 0)
        return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::string result(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, length, result.data(), size, nullptr, nullptr);
    return result;
}

const char* awarenessOf(HWND window) {
    const DPI_AWARENESS_CONTEXT context = GetWindowDpiAwarenessContext(window);
    if (AreDpiAwarenessContextsEqual(context, DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2))
        return "permonitorv2";
    switch (GetAwarenessFromDpiAwarenessContext(context)) {
    case DPI_AWARENESS_UNAWARE:
        return "unaware";
    case DPI_AWARENESS_SYSTEM_AWARE:
        return "system";
    case DPI_AWARENESS_PER_MONITOR_AWARE:
        return "permonitor";
    default:
        return "unknown";
    }
}

BOOL CALLBACK printWindow(HWND window, LPARAM) {
    if (!IsWindowVisible(window))
        return TRUE;
    wchar_t className[256] = {};
    const int classLength = GetClassNameW(window, className, 256);
    wchar_t title[512] = {};
    const int titleLength = GetWindowTextW(window, title, 512);
    RECT place{};
    GetWindowRect(window, &place);
    std::printf(
        "%llx\t%llx\t%s\t%s\t%ld\t%ld\t%ld\t%ld\t%s\n",
        static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(window)),
        static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(GetWindow(window, GW_OWNER))),
        utf8(className, classLength).c_str(), awarenessOf(window), place.left, place.top,
        place.right - place.left, place.bottom - place.top, utf8(title, titleLength).c_str());
    return TRUE;
}

BOOL CALLBACK printChildText(HWND child, LPARAM) {
    wchar_t className[256] = {};
    const int classLength = GetClassNameW(child, className, 256);
    // WM_GETTEXT, which the system carries across processes, where GetWindowTextW
    // reads another process's controls only for windows with a caption.
    wchar_t text[4096] = {};
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutW(child, WM_GETTEXT, 4096, reinterpret_cast<LPARAM>(text),
                             SMTO_ABORTIFHUNG, 5000, &length))
        length = 0;
    std::printf("%s\t%s\n", utf8(className, classLength).c_str(),
                utf8(text, static_cast<int>(length)).c_str());
    return TRUE;
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--dpi-contexts") == 0) {
        std::printf("permonitorv2 %s\n",
                    IsValidDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2)
                        ? "valid"
                        : "invalid");
        return 0;
    }
    if (argc > 2 && std::strcmp(argv[1], "--texts") == 0) {
        // NOLINTNEXTLINE(performance-no-int-to-ptr): the HWND as window_list printed it
        const HWND window = reinterpret_cast<HWND>(std::strtoull(argv[2], nullptr, 16));
        if (!IsWindow(window))
            return 1;
        EnumChildWindows(window, printChildText, 0);
        return 0;
    }
    // Places in the screen's own pixels, whatever the DPI: an unaware program would
    // be given them scaled to 96 dpi.
    SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    return EnumWindows(printWindow, 0) ? 0 : 1;
}
