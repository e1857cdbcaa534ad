// Loads the library the way the console does and says whether it loaded.
// Built twice: alone in a folder, and beside a library.
#include "ZEQJTAGDllInterface.h"

#include <cstdio>

int main()
{
    const bool loaded = LoadJtagLibrary();
    std::puts(loaded ? "loaded" : "not loaded");
    UnloadJtagLibrary();
    return loaded ? 0 : 1;
}
