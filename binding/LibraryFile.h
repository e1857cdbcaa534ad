// The platform's side of the run-time binding: open the library file, look
// up one name in it, free it. One implementation per platform, in platform/.
#pragma once

#include <string>
#include <string_view>

// The library, or null when it is missing or cannot be loaded.
void *OpenJtagLibraryFile();
// The address exported under name, or null.
void *JtagLibrarySymbol(void *library, const char *name);
void CloseJtagLibraryFile(void *library);

// Windows loads the library from the program's own folder by full path:
// the folder of programPath (up to its last '\' or '/') followed by
// fileName. Empty when programPath names no folder or the result would not
// fit in maxPath characters including the terminating zero. The wide form
// for the wide-character calls (UTF-16 units), which reach a folder named
// beyond the ANSI code page.
std::string LibraryPathBesideProgram(std::string_view programPath, std::string_view fileName, std::size_t maxPath);
std::wstring LibraryPathBesideProgram(std::wstring_view programPath, std::wstring_view fileName, std::size_t maxPath);
