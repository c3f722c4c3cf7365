// The main of every interface test: one QApplication on the platform CTest chose (offscreen),
// in the C locale, that does not quit when its last window closes.
#include <gtest/gtest.h>
#include <QApplication>
#include <QLocale>

#include <clocale>

int main(int argc, char** argv) {
    // Test discovery runs without the tests' environment: offscreen unless told otherwise.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    std::setlocale(LC_ALL, "C");
    QLocale::setDefault(QLocale::c());
    QApplication::setQuitOnLastWindowClosed(false);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
