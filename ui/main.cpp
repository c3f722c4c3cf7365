// tethrix: the program. One QApplication, then the application object's start-up and
// shut-down; the toolkit's own event loop never runs after them.
#include <QApplication>
#include <QLocale>

#include <clocale>
#include <cstdlib>

#include "ui/app/CTethrixApp.h"
#include "ui/app/CoreRoot.h"

int main(int argc, char** argv) {
    // No real device backend exists here: without a choice the program runs on the studio.
    setenv("TETHRIX_SIMULATE", "default", 0);
    QApplication application(argc, argv);
    // Qt takes the C locale from the environment, which would change "%3.2f" and strftime.
    std::setlocale(LC_ALL, "C");
    QLocale::setDefault(QLocale::c());
    // Closing the splash must not end the next modal loop.
    QApplication::setQuitOnLastWindowClosed(false);

    TethrixUi::CoreRoot core;
    TethrixUi::CTethrixApp app(core);
    app.InitInstance();
    app.ExitInstance();
    return 0;
}
