#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    // A bare run of a suite must work without a display, as under CTest.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
