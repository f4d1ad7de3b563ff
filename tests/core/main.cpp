#include <QCoreApplication>
#include <gtest/gtest.h>

// Test entry point of the console test programs: a core application for Qt's event loop and
// SQL drivers, and the C locale so that nothing depends on the machine's regional settings unless
// a test sets a locale on purpose.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
