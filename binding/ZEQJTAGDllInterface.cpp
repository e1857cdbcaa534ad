#include "ZEQJTAGDllInterface.h"

#include "LibraryFile.h"

void *JtagLibraryHandle = nullptr;
bool JtagLibraryLoaded = false;

#define ZEQ_DEFINE_ENTRY_POINT_VARIABLE(name) name##_fn *name = nullptr;
ZEQJTAG_ENTRY_POINTS(ZEQ_DEFINE_ENTRY_POINT_VARIABLE)
ZEQX_ENTRY_POINTS(ZEQ_DEFINE_ENTRY_POINT_VARIABLE)
#undef ZEQ_DEFINE_ENTRY_POINT_VARIABLE

namespace {

// All of the extension or none of it: a library with half of it has none.
bool KeepExtensionWhole()
{
    bool whole = true;
#define ZEQ_CHECK_EXTENSION(name) whole = whole && name != nullptr;
    ZEQX_ENTRY_POINTS(ZEQ_CHECK_EXTENSION)
#undef ZEQ_CHECK_EXTENSION
    if (!whole) {
#define ZEQ_CLEAR_EXTENSION(name) name = nullptr;
        ZEQX_ENTRY_POINTS(ZEQ_CLEAR_EXTENSION)
#undef ZEQ_CLEAR_EXTENSION
    }
    return whole;
}

} // namespace

bool AllEntryPointsAssigned()
{
#define ZEQ_CHECK_ENTRY_POINT(name) \
    if (name == nullptr)            \
        return false;
    ZEQJTAG_ENTRY_POINTS(ZEQ_CHECK_ENTRY_POINT)
#undef ZEQ_CHECK_ENTRY_POINT
    return true;
}

bool LoadJtagLibrary()
{
    if (JtagLibraryHandle != nullptr)
        CloseJtagLibraryFile(JtagLibraryHandle);
    JtagLibraryHandle = OpenJtagLibraryFile();
    if (JtagLibraryHandle == nullptr)
        return false;

        // Every name is looked up, even after one is missing.
#define ZEQ_RESOLVE_ENTRY_POINT(name) name = reinterpret_cast<name##_fn *>(JtagLibrarySymbol(JtagLibraryHandle, #name));
    ZEQJTAG_ENTRY_POINTS(ZEQ_RESOLVE_ENTRY_POINT)
#undef ZEQ_RESOLVE_ENTRY_POINT

    const bool complete = AllEntryPointsAssigned();
    if (!complete) {
        CloseJtagLibraryFile(JtagLibraryHandle);
        JtagLibraryHandle = nullptr;
    }
    return complete;
}

bool AdoptJtagLibrary(void *(*resolve)(const char *name))
{
    if (JtagLibraryHandle != nullptr)
        CloseJtagLibraryFile(JtagLibraryHandle);
    JtagLibraryHandle = nullptr;
#define ZEQ_ADOPT_ENTRY_POINT(name) name = reinterpret_cast<name##_fn *>(resolve(#name));
    ZEQJTAG_ENTRY_POINTS(ZEQ_ADOPT_ENTRY_POINT)
    ZEQX_ENTRY_POINTS(ZEQ_ADOPT_ENTRY_POINT)
#undef ZEQ_ADOPT_ENTRY_POINT
    KeepExtensionWhole();
    JtagLibraryLoaded = AllEntryPointsAssigned();
    return JtagLibraryLoaded;
}

bool LoadJtagExtension()
{
#define ZEQ_RESOLVE_EXTENSION(name) \
    name = JtagLibraryHandle ? reinterpret_cast<name##_fn *>(JtagLibrarySymbol(JtagLibraryHandle, #name)) : nullptr;
    ZEQX_ENTRY_POINTS(ZEQ_RESOLVE_EXTENSION)
#undef ZEQ_RESOLVE_EXTENSION
    return KeepExtensionWhole();
}

void UnloadJtagLibrary()
{
    // The handle is cleared too: a later LoadJtagLibrary must not free the
    // library a second time.
    if (JtagLibraryHandle != nullptr)
        CloseJtagLibraryFile(JtagLibraryHandle);
    JtagLibraryHandle = nullptr;
}

void StartJtagBinding()
{
    JtagLibraryHandle = nullptr;
    JtagLibraryLoaded = LoadJtagLibrary();
}

void EndJtagBinding()
{
    UnloadJtagLibrary();
}
