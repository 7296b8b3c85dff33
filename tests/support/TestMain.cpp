#include <QApplication>
#include <QLocale>

#include <gtest/gtest.h>

// Every test runs inside a QApplication on the platform the environment names (offscreen in CI),
// with the Russian locale the program is made for.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
