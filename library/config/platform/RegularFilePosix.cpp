/*
 * Reads a whole file into a string, refusing what is not a regular file or exceeds the caller's
 * limit. Open, type check and read share one descriptor, which a local guard closes on return. The
 * result is a reason as text, empty on success.
 */
#include "config/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace zeqsim {
namespace {

const char *FileKind(mode_t mode)
{
    if (S_ISDIR(mode))
        return "a directory";
    if (S_ISFIFO(mode))
        return "a FIFO";
    if (S_ISCHR(mode))
        return "a character device";
    if (S_ISBLK(mode))
        return "a block device";
    if (S_ISSOCK(mode))
        return "a socket";
    return "not a regular file";
}

std::string CannotRead()
{
    return "cannot read the file (" + std::string(std::strerror(errno)) + ")";
}

} // namespace

// Opened without blocking and checked through the descriptor, so that the
// path cannot change between the check and the read.
std::string ReadRegularFile(const std::string &path, std::string &text, std::size_t maxBytes)
{
    // O_NONBLOCK keeps open from hanging on a FIFO that has no writer, so the type check below is
    // reached.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return CannotRead();
    const struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return CannotRead();
    if (!S_ISREG(info.st_mode))
        return std::string("is ") + FileKind(info.st_mode) + ", not a regular file";
    char chunk[65536];
    // Content already in text counts towards the limit. With maxBytes 100000, two full chunks make
    // 131072, which ends the loop and is refused below.
    while (text.size() <= maxBytes) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got == 0)
            break;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return CannotRead();
        }
        text.append(chunk, static_cast<std::size_t>(got));
    }
    if (text.size() > maxBytes)
        return "larger than " + std::to_string(maxBytes) + " bytes";
    return {};
}

} // namespace zeqsim
