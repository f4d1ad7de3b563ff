#include <QApplication>
#include <cstdlib>
#include <gtest/gtest.h>

// Test entry point of the window tests: a widget application on the offscreen platform unless
// the caller chose another (test discovery runs this program too, without ctest's environment).
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Keldar"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
