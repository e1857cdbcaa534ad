#include "Files.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

std::optional<std::string> ReadRegularFile(const std::string &path, std::string &error, bool *missing)
{
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (missing != nullptr)
            *missing = errno == ENOENT;
        error = std::strerror(errno);
        return std::nullopt;
    }
    struct stat status {};
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        error = "not a regular file";
        close(fd);
        return std::nullopt;
    }
    std::FILE *stream = fdopen(fd, "rb");
    if (stream == nullptr) {
        error = std::strerror(errno);
        close(fd);
        return std::nullopt;
    }
    auto text = ReadStream(stream, error);
    std::fclose(stream);
    return text;
}

std::string ShippedDataFolder()
{
    char path[4096];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        return {};
    std::string program(path, static_cast<std::size_t>(length));
    const std::size_t slash = program.rfind('/');
    if (slash == std::string::npos)
        return {};
    return program.substr(0, slash) + "/../share/zeqjtag";
}

std::string UserPartsFile()
{
    if (const char *config = std::getenv("XDG_CONFIG_HOME"); config != nullptr && config[0] == '/')
        return std::string(config) + "/zeqjtag/parts.json";
    if (const char *home = std::getenv("HOME"); home != nullptr && home[0] != '\0')
        return std::string(home) + "/.config/zeqjtag/parts.json";
    return {};
}

std::string HistoryFile()
{
    if (const char *state = std::getenv("XDG_STATE_HOME"); state != nullptr && state[0] == '/')
        return std::string(state) + "/zeqjtag/history";
    if (const char *home = std::getenv("HOME"); home != nullptr && home[0] != '\0')
        return std::string(home) + "/.local/state/zeqjtag/history";
    return {};
}
