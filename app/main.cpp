#include "TApplication.h"
#include "TStyleManager.h"
#include "Unit1.h"

int main(int argc, char** argv) {
    TApplication application(argc, argv);
    TStyleManager::TrySetStyle(QStringLiteral("Cobalt XEMedia"), true);
    TForm1 Form1;
    Form1.show();
    return application.exec();
}
