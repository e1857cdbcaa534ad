#include "BsdlParts.h"

#include "BsdlRead.h"
#include "Files.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

namespace {

bool IsBsdlName(const std::filesystem::path &path)
{
    std::string extension = Utf8Of(path.extension());
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".bsd" || extension == ".bsdl" || extension == ".bsm";
}

} // namespace

bool LoadBsdlParts(const std::string &folder, bool required, PartsDatabase &parts, std::string &error)
{
    namespace fs = std::filesystem;
    std::error_code failure;
    const fs::path root = PathOf(folder);
    if (!fs::is_directory(root, failure)) {
        if (!required && !fs::exists(root, failure))
            return true;
        error = folder + ": not a folder of BSDL files";
        return false;
    }
    std::vector<fs::path> files;
    for (fs::directory_iterator it(root, failure), end; !failure && it != end; it.increment(failure))
        if (IsBsdlName(it->path()) && it->is_regular_file(failure))
            files.push_back(it->path());
    if (failure) {
        error = folder + ": " + failure.message();
        return false;
    }
    std::sort(files.begin(), files.end());
    for (const fs::path &path : files) {
        const std::string name = Utf8Of(path);
        std::string why;
        const auto text = ReadRegularFile(name, why);
        if (!text) {
            error = name + ": " + why;
            return false;
        }
        auto read = ReadBsdl(*text, name);
        if (const auto *refusal = std::get_if<BsdlError>(&read)) {
            error = refusal->text();
            return false;
        }
        if (auto entry = PartEntryOf(std::get<BsdlPart>(read), name))
            parts.push_back(std::move(*entry));
    }
    return true;
}
