// GoogleTest main with the real library loaded, as the program loads it.
#include "ZEQJTAGDllInterface.h"

#include <gtest/gtest.h>

#include <cstdio>

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (!LoadJtagLibrary()) {
        std::fprintf(stderr, "libzeqjtag could not be loaded\n");
        return 1;
    }
    return RUN_ALL_TESTS();
}
