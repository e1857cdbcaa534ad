// POSIX: files through non-blocking descriptors, the program's folder from
// /proc/self/exe, the user's files in the XDG folders.
#include "Files.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::FILE *OpenRegularFile(const std::string &path, std::uint64_t &size, std::string &error, bool *missing)
{
    // O_NONBLOCK: opening a FIFO with no writer would wait for one.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (missing != nullptr)
            *missing = errno == ENOENT;
        error = std::strerror(errno);
        return nullptr;
    }
    struct stat status {};
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        error = "not a regular file";
        close(fd);
        return nullptr;
    }
    std::FILE *stream = fdopen(fd, "rb");
    if (stream == nullptr) {
        error = std::strerror(errno);
        close(fd);
        return nullptr;
    }
    size = static_cast<std::uint64_t>(status.st_size);
    return stream;
}

std::FILE *OpenTemporaryFile(std::string &error)
{
    std::FILE *file = std::tmpfile();
    if (file == nullptr)
        error = std::strerror(errno);
    return file;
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

std::string UserBsdlFolder()
{
    if (const char *data = std::getenv("XDG_DATA_HOME"); data != nullptr && data[0] == '/')
        return std::string(data) + "/zeqjtag/bsdl";
    if (const char *home = std::getenv("HOME"); home != nullptr && home[0] != '\0')
        return std::string(home) + "/.local/share/zeqjtag/bsdl";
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

std::vector<std::string> ProgramArguments(int argc, char **argv)
{
    return std::vector<std::string>(argv + 1, argv + argc);
}

// The streams are byte streams already.
StandardStreams::StandardStreams() = default;
StandardStreams::~StandardStreams() = default;
