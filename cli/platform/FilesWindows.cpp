// Windows: files and folders through the wide-character calls (a path in
// UTF-8 may name what the ANSI code page cannot), the program's folder from
// GetModuleFileNameW, the user's files under %APPDATA%.
#include "Files.h"

#include <cerrno>
#include <cstring>
#include <cwchar>
#include <fcntl.h>
#include <io.h>
#include <memory>
#include <windows.h>
#include <shellapi.h>

namespace {

struct HandleCloser {
    void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using Handle = std::unique_ptr<void, HandleCloser>;
// What the system allocated for its answer (LocalAlloc).
struct LocalFreer {
    void operator()(void *memory) const { LocalFree(memory); }
};

std::wstring Wide(const std::string &text)
{
    if (text.empty())
        return {};
    const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()),
                                           nullptr, 0);
    if (length <= 0)
        return {};
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()), wide.data(),
                        length);
    return wide;
}

std::string Utf8(const wchar_t *text, std::size_t size)
{
    if (size == 0)
        return {};
    const int length = WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(size), nullptr, 0, nullptr, nullptr);
    if (length <= 0)
        return {};
    std::string narrow(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(size), narrow.data(), length, nullptr, nullptr);
    return narrow;
}

std::string Utf8(const wchar_t *text)
{
    return text == nullptr ? std::string() : Utf8(text, std::wcslen(text));
}

// The same words as the POSIX side for the common cases, so that messages
// read alike; the system's own text otherwise.
std::string Describe(DWORD code)
{
    switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
        return std::strerror(ENOENT);
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
        return std::strerror(EACCES);
    default:
        break;
    }
    wchar_t *text = nullptr;
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                            FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, code, 0, reinterpret_cast<wchar_t *>(&text), 0, nullptr);
    const std::unique_ptr<wchar_t, LocalFreer> owned(text);
    std::string said = Utf8(text, length);
    while (!said.empty() && (said.back() == '\n' || said.back() == '\r' || said.back() == '.'))
        said.pop_back();
    return said.empty() ? "Windows error " + std::to_string(code) : said;
}

// The handle as a C stream, which owns it from then on; on failure the
// handle stays with `file`, to be closed there.
std::FILE *StreamOf(Handle &file, int flags, const char *mode, std::string &error)
{
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file.get()), flags | _O_BINARY);
    if (fd < 0) {
        error = std::strerror(errno);
        return nullptr;
    }
    file.release();
    std::FILE *stream = _fdopen(fd, mode);
    if (stream == nullptr) {
        error = std::strerror(errno);
        _close(fd);
    }
    return stream;
}

// %APPDATA%\zeqjtag\NAME, or empty without %APPDATA%.
std::string UserFile(const char *name)
{
    const wchar_t *appData = _wgetenv(L"APPDATA");
    if (appData == nullptr || appData[0] == L'\0')
        return {};
    return Utf8(appData) + "\\zeqjtag\\" + name;
}

} // namespace

std::FILE *OpenRegularFile(const std::string &path, std::uint64_t &size, std::string &error, bool *missing)
{
    const std::wstring wide = Wide(path);
    if (wide.empty() && !path.empty()) {
        error = "not a UTF-8 path";
        return nullptr;
    }
    // FILE_FLAG_BACKUP_SEMANTICS opens a folder too, to be refused below
    // with the words the POSIX side uses rather than "access denied".
    Handle file(CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (file.get() == INVALID_HANDLE_VALUE) {
        file.release();
        const DWORD code = GetLastError();
        if (missing != nullptr)
            *missing = code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND;
        error = Describe(code);
        return nullptr;
    }
    // Only a file on a disk: a console, a serial port (COM1, NUL) or a pipe
    // would be read until it ends, if ever.
    BY_HANDLE_FILE_INFORMATION information{};
    if (GetFileType(file.get()) != FILE_TYPE_DISK || !GetFileInformationByHandle(file.get(), &information) ||
        (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        error = "not a regular file";
        return nullptr;
    }
    size = (static_cast<std::uint64_t>(information.nFileSizeHigh) << 32) | information.nFileSizeLow;
    return StreamOf(file, _O_RDONLY, "rb", error);
}

std::FILE *OpenTemporaryFile(std::string &error)
{
    // Not tmpfile(): the C runtime's makes its file in the root of the
    // drive, where a user may not write.
    wchar_t folder[MAX_PATH + 1];
    const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
    wchar_t name[MAX_PATH];
    if (length == 0 || length > MAX_PATH || GetTempFileNameW(folder, L"zeq", 0, name) == 0) {
        error = Describe(GetLastError());
        return nullptr;
    }
    // The system removes it when its last handle closes, however the
    // program ends.
    Handle file(CreateFileW(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
    if (file.get() == INVALID_HANDLE_VALUE) {
        file.release();
        error = Describe(GetLastError());
        DeleteFileW(name);
        return nullptr;
    }
    return StreamOf(file, _O_RDWR, "w+b", error);
}

std::string ShippedDataFolder()
{
    // Long paths exceed MAX_PATH; a full buffer means the name was cut short.
    std::wstring program(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, program.data(), static_cast<DWORD>(program.size()));
        if (length == 0)
            return {};
        if (length < program.size()) {
            program.resize(length);
            break;
        }
        if (program.size() >= 32768)
            return {};
        program.resize(program.size() * 2);
    }
    const std::size_t slash = program.find_last_of(L"\\/");
    if (slash == std::wstring::npos)
        return {};
    return Utf8(program.data(), slash) + "\\share\\zeqjtag";
}

std::string UserPartsFile()
{
    return UserFile("parts.json");
}

std::string UserBsdlFolder()
{
    return UserFile("bsdl");
}

std::string HistoryFile()
{
    return UserFile("history");
}

std::vector<std::string> ProgramArguments(int argc, char **argv)
{
    int count = 0;
    const std::unique_ptr<wchar_t *, LocalFreer> words(CommandLineToArgvW(GetCommandLineW(), &count));
    if (!words)
        return std::vector<std::string>(argv + 1, argv + argc);
    std::vector<std::string> arguments;
    for (int i = 1; i < count; ++i)
        arguments.push_back(Utf8(words.get()[i]));
    return arguments;
}

// Binary mode: text mode would write "\r\n" for "\n", and end reading a
// piped script at its first Ctrl-Z byte. Standard input from a console stays
// in text mode, where Ctrl-Z then Enter ends the shell's input as Windows
// users expect. A console shows the UTF-8 that zeqjtag writes only with its
// output code page set so; the user's own is put back at the end.
StandardStreams::StandardStreams()
{
    std::fflush(stdout);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    if (!_isatty(_fileno(stdin)))
        _setmode(_fileno(stdin), _O_BINARY);
    if (const UINT codePage = GetConsoleOutputCP(); codePage != 0 && codePage != CP_UTF8 &&
                                                    SetConsoleOutputCP(CP_UTF8))
        m_consoleCodePage = codePage;
}

StandardStreams::~StandardStreams()
{
    std::fflush(stdout);
    std::fflush(stderr);
    if (m_consoleCodePage != 0)
        SetConsoleOutputCP(m_consoleCodePage);
}
