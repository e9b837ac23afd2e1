// SPDX-License-Identifier: GPL-3.0-or-later
#include "Program.h"

#include "SystemQuit.h"
#include "TApplication.h"
#include "TStyleManager.h"
#include "Unit1.h"

int runProgram(char* programName, const std::function<void(TForm1&)>& whenShown) {
    // Qt keeps referring to these while the application object lives.
    int qtArgumentCount = programName != nullptr ? 1 : 0;
    char* qtArguments[] = {programName, nullptr};
    TApplication application(qtArgumentCount, qtArguments);
    TStyleManager::TrySetStyle(QStringLiteral("Cobalt XEMedia"), true);
    TForm1 Form1;
    Form1.show();
    // Until here no port can be open, so the system's default ending leaves nothing
    // behind. From here on a request to end closes the window as a user's close does
    // (the close query releases the port), then every loop ends, a box's own included.
    const SystemQuit systemQuit([&Form1] {
        Form1.close();
        QCoreApplication::quit();
    });
    if (whenShown)
        whenShown(Form1);
    return application.exec();
}
