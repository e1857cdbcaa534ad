/*
 * Reads a whole file into a string through one Win32 handle, refusing folders, pipes, devices and
 * files over the caller's limit. The handle is opened first, then checked, then read, and a local
 * guard closes it on return. Failures come back as text, success as an empty string.
 */
#include "config/RegularFile.h"

#include <windows.h>

namespace zeqsim {
namespace {

std::string CannotRead()
{
    // Taken before anything else, since a later system call may replace the thread's last error.
    const DWORD error = GetLastError();
    const char *reason = nullptr;
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        reason = "No such file or directory";
        break;
    case ERROR_ACCESS_DENIED:
        reason = "Permission denied";
        break;
    default:
        return "cannot read the file (Windows error " + std::to_string(error) + ")";
    }
    return "cannot read the file (" + std::string(reason) + ")";
}

} // namespace

// Backup semantics let a folder open too, so that it is named for what it is.
std::string ReadRegularFile(const std::string &path, std::string &text, std::size_t maxBytes)
{
    const HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return CannotRead();
    const struct Closer {
        HANDLE file;
        ~Closer() { CloseHandle(file); }
    } closer{file};
    // Folders also report FILE_TYPE_DISK, so they pass here and are caught by the attribute check
    // below.
    switch (GetFileType(file)) {
    case FILE_TYPE_DISK:
        break;
    case FILE_TYPE_PIPE:
        return "is a FIFO, not a regular file";
    case FILE_TYPE_CHAR:
        return "is a character device, not a regular file";
    default:
        return "is not a regular file";
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(file, &info))
        return CannotRead();
    if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        return "is a directory, not a regular file";
    char chunk[65536];
    // A file of exactly maxBytes stays in the loop for one more read, which succeeds with 0 bytes
    // and marks the end.
    while (text.size() <= maxBytes) {
        DWORD got = 0;
        if (!ReadFile(file, chunk, sizeof chunk, &got, nullptr))
            return CannotRead();
        if (got == 0)
            break;
        text.append(chunk, got);
    }
    if (text.size() > maxBytes)
        return "larger than " + std::to_string(maxBytes) + " bytes";
    return {};
}

} // namespace zeqsim
