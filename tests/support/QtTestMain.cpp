// GoogleTest main for tests that need widgets: one QApplication for the run.
#include "ConsoleLifecycle.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    QApplication application(argc, argv);
    UseConsoleStyle(); // the look the program has
    return RUN_ALL_TESTS();
}
