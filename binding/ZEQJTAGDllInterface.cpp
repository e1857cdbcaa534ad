#include "ZEQJTAGDllInterface.h"

#include "LibraryFile.h"

void *JtagLibraryHandle = nullptr;
bool JtagLibraryLoaded = false;

#define ZEQ_DEFINE_ENTRY_POINT_VARIABLE(name) name##_fn *name = nullptr;
ZEQJTAG_ENTRY_POINTS(ZEQ_DEFINE_ENTRY_POINT_VARIABLE)
ZEQX_ENTRY_POINTS(ZEQ_DEFINE_ENTRY_POINT_VARIABLE)
#undef ZEQ_DEFINE_ENTRY_POINT_VARIABLE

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

bool LoadJtagExtension()
{
    bool complete = JtagLibraryHandle != nullptr;
#define ZEQ_RESOLVE_EXTENSION(name)                                                                        \
    name = JtagLibraryHandle ? reinterpret_cast<name##_fn *>(JtagLibrarySymbol(JtagLibraryHandle, #name)) \
                             : nullptr;                                                                    \
    complete = complete && name != nullptr;
    ZEQX_ENTRY_POINTS(ZEQ_RESOLVE_EXTENSION)
#undef ZEQ_RESOLVE_EXTENSION
    if (!complete) {
#define ZEQ_CLEAR_EXTENSION(name) name = nullptr;
        ZEQX_ENTRY_POINTS(ZEQ_CLEAR_EXTENSION)
#undef ZEQ_CLEAR_EXTENSION
    }
    return complete;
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
