#include "Files.h"

#include <cerrno>
#include <cstring>

namespace {

constexpr std::size_t MaxFileBytes = 16u << 20;

} // namespace

std::optional<std::string> ReadStream(std::FILE *stream, std::string &error)
{
    std::string text;
    char buffer[65536];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, stream)) > 0) {
        text.append(buffer, got);
        if (text.size() > MaxFileBytes) {
            error = "longer than 16 MiB";
            return std::nullopt;
        }
    }
    if (std::ferror(stream)) {
        error = std::strerror(errno);
        return std::nullopt;
    }
    return text;
}
