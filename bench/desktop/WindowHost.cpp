// SPDX-License-Identifier: GPL-3.0-or-later
// The program's own window under the desktop benchmark: the program as it starts,
// then connected to DEVICE as Connect does, with the answer box reported on
// standard output (see ShownReport.h).
//
// Run: window_host DEVICE

#include "AnswerEdit.h"
#include "Program.h"
#include "ShownReport.h"
#include "Unit1.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: window_host DEVICE\n");
        return 2;
    }
    const char* device = argv[1];
    return runProgram(argv[0], [device](TForm1& form) {
        form.ComPort1.setPort(device);
        form.Button1Click();
        if (!form.ComPort1.connected())
            std::fprintf(stderr, "window_host: not connected to %s\n", device);
        const AnswerEdit& memo = *form.findChild<AnswerEdit*>(QStringLiteral("Memo1"));
        reportShownText(*memo.viewport(), [&text = memo.text()] {
            const auto lines = static_cast<long long>(text.lineCount());
            return ShownCounts{static_cast<long long>(text.size()) - (lines - 1), lines};
        });
    });
}
