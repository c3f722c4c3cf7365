// fake_imagora [--log FILE] [--hidden | --visible] [--error NAME MESSAGE] [--fail-start]
// A stand-in for the image browser on the session bus (com.talvo.Imagora). --fail-start ends
// at once, as a browser that cannot start; --error answers every call with that error.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>

#include <cstdio>
#include <cstring>
#include <memory>

#include "sim/fake_imagora/FakeImagoraObject.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const char* logPath = nullptr;
    bool visible = false;
    QString errorName, errorMessage;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--fail-start") == 0) return 1;
        if (std::strcmp(argv[i], "--log") == 0 && i + 1 < argc)
            logPath = argv[++i];
        else if (std::strcmp(argv[i], "--hidden") == 0)
            visible = false;
        else if (std::strcmp(argv[i], "--visible") == 0)
            visible = true;
        else if (std::strcmp(argv[i], "--error") == 0 && i + 2 < argc) {
            errorName = argv[++i];
            errorMessage = argv[++i];
        }
    }
    std::FILE* log = logPath != nullptr ? std::fopen(logPath, "a") : stdout;
    if (log == nullptr) return 2;
    QDBusConnection bus = QDBusConnection::sessionBus();
    fakeimagora::FakeImagoraObject object(log, visible, errorName, errorMessage);
    if (!bus.registerVirtualObject("/com/talvo/Imagora", &object)) return 3;
    if (!bus.registerService("com.talvo.Imagora")) return 4;
    // A browser started by a bus ends with that bus, as tests stop their private one.
    bus.connect(QString(), "/org/freedesktop/DBus/Local", "org.freedesktop.DBus.Local", "Disconnected", &app,
                SLOT(quit()));
    const int result = app.exec();
    if (log != stdout) std::fclose(log);
    return result;
}
