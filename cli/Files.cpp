#include "Files.h"

#include <cerrno>
#include <cstring>
#include <memory>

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

std::filesystem::path PathOf(const std::string &utf8)
{
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string Utf8Of(const std::filesystem::path &path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

std::optional<std::string> ReadRegularFile(const std::string &path, std::string &error, bool *missing)
{
    std::uint64_t size = 0;
    const std::unique_ptr<std::FILE, int (*)(std::FILE *)> stream(OpenRegularFile(path, size, error, missing),
                                                                  &std::fclose);
    if (!stream)
        return std::nullopt;
    return ReadStream(stream.get(), error);
}
