#include <QCoreApplication>
#include <QLocale>

#include <gtest/gtest.h>

// The logic runs without a window: a core application with the Russian locale the program is made for.
int main(int argc, char** argv) {
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
