#include "LibraryFile.h"

std::string LibraryPathBesideProgram(std::string_view programPath, std::string_view fileName, std::size_t maxPath)
{
    const std::size_t separator = programPath.find_last_of("\\/");
    if (separator == std::string_view::npos)
        return {};
    std::string path(programPath.substr(0, separator + 1));
    path += fileName;
    if (path.size() >= maxPath)
        return {};
    return path;
}
