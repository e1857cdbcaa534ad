// Windows: ZEQJTAG.DLL from the program's own folder, by full path. The bare
// name would go through the default search, which includes the current
// directory.
#include "LibraryFile.h"

#include <windows.h>

namespace {

constexpr const wchar_t *WindowsLibraryFileName = L"ZEQJTAG.DLL";

} // namespace

void *OpenJtagLibraryFile()
{
    // The wide-character calls: the ANSI ones turn a folder name the code
    // page cannot spell into question marks, and the library is not found.
    wchar_t program[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, program, MAX_PATH);
    // A full buffer means the name was cut short: no folder to trust.
    if (length == 0 || length >= MAX_PATH)
        return nullptr;
    const std::wstring path = LibraryPathBesideProgram({program, length}, WindowsLibraryFileName, MAX_PATH);
    if (path.empty())
        return nullptr;
    // The library's own dependencies are searched from its folder too.
    return LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

void *JtagLibrarySymbol(void *library, const char *name)
{
    return reinterpret_cast<void *>(GetProcAddress(static_cast<HMODULE>(library), name));
}

void CloseJtagLibraryFile(void *library)
{
    FreeLibrary(static_cast<HMODULE>(library));
}
