// Linux: the file is found by the standard search; the console's RUNPATH
// names its own folder, never the current directory.
#include "LibraryFile.h"

#include <dlfcn.h>

namespace {
// The library's SONAME, found by the platform's standard search: the console's
// RUNPATH names its own folder and the library folder beside it, never the
// current directory.
constexpr const char *PosixLibraryFileName = "libzeqjtag.so.1";
} // namespace

void *OpenJtagLibraryFile()
{
    return dlopen(PosixLibraryFileName, RTLD_NOW | RTLD_LOCAL);
}

void *JtagLibrarySymbol(void *library, const char *name)
{
    return dlsym(library, name);
}

void CloseJtagLibraryFile(void *library)
{
    dlclose(library);
}
