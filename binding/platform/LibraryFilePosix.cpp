// Linux: the file is found by the standard search; the console's RUNPATH
// names its own folder, never the current directory.
#include "LibraryFile.h"
#include "ZEQJTAGDllInterface.h"

#include <dlfcn.h>

void *OpenJtagLibraryFile()
{
    return dlopen(JtagLibraryFileName, RTLD_NOW | RTLD_LOCAL);
}

void *JtagLibrarySymbol(void *library, const char *name)
{
    return dlsym(library, name);
}

void CloseJtagLibraryFile(void *library)
{
    dlclose(library);
}
