#include "LibraryFile.h"

namespace {

template <typename Char>
std::basic_string<Char> PathBeside(std::basic_string_view<Char> programPath, std::basic_string_view<Char> fileName,
                                   std::size_t maxPath)
{
    const Char separators[] = {Char('\\'), Char('/'), Char(0)};
    const std::size_t separator = programPath.find_last_of(separators);
    if (separator == std::basic_string_view<Char>::npos)
        return {};
    std::basic_string<Char> path(programPath.substr(0, separator + 1));
    path += fileName;
    if (path.size() >= maxPath)
        return {};
    return path;
}

} // namespace

std::string LibraryPathBesideProgram(std::string_view programPath, std::string_view fileName, std::size_t maxPath)
{
    return PathBeside(programPath, fileName, maxPath);
}

std::wstring LibraryPathBesideProgram(std::wstring_view programPath, std::wstring_view fileName, std::size_t maxPath)
{
    return PathBeside(programPath, fileName, maxPath);
}
