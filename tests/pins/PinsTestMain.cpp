// GoogleTest main for the pin view's window tests: one QApplication, and
// the real library loaded as the program loads it.
#include "ZEQJTAGDllInterface.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdio>

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    QApplication application(argc, argv);
    if (!LoadJtagLibrary()) {
        std::fprintf(stderr, "libzeqjtag could not be loaded\n");
        return 1;
    }
    return RUN_ALL_TESTS();
}
