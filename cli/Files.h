// What zeqjtag reads besides the library: scripts and parts databases; and
// the program's own surroundings, which differ between POSIX and Windows
// (platform/FilesPosix.cpp, platform/FilesWindows.cpp). Every path is UTF-8.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// The whole of a regular file (at most 16 MiB), or nothing with the reason
// in `error` (and `missing` set when there is no such file). A FIFO, a
// device or a folder is refused without waiting on it.
std::optional<std::string> ReadRegularFile(const std::string &path, std::string &error, bool *missing = nullptr);
// The whole of an open stream (standard input), at most 16 MiB.
std::optional<std::string> ReadStream(std::FILE *stream, std::string &error);
// A regular file open for reading in binary mode, with its size in bytes;
// null with the reason in `error` (and `missing` set when there is no such
// file). A FIFO, a device or a folder is refused without waiting on it.
std::FILE *OpenRegularFile(const std::string &path, std::uint64_t &size, std::string &error,
                           bool *missing = nullptr);
// A temporary file open for writing and reading, removed when closed; null
// with the reason in `error`.
std::FILE *OpenTemporaryFile(std::string &error);

// Where the shipped data files are, in the build tree and installed alike:
// share/zeqjtag beside the program's bin folder; on Windows share\zeqjtag
// inside the program's own folder (the installer's and the zip's layout).
std::string ShippedDataFolder();
// $XDG_CONFIG_HOME/zeqjtag/parts.json, or ~/.config/zeqjtag/parts.json; on
// Windows %APPDATA%\zeqjtag\parts.json. Empty when no variable is set.
std::string UserPartsFile();
// The user's BSDL files: $XDG_DATA_HOME/zeqjtag/bsdl, or
// ~/.local/share/zeqjtag/bsdl; on Windows %APPDATA%\zeqjtag\bsdl. Empty
// when no variable is set.
std::string UserBsdlFolder();
// The shell's history: $XDG_STATE_HOME/zeqjtag/history, or
// ~/.local/state/zeqjtag/history; on Windows %APPDATA%\zeqjtag\history.
// Empty when no variable is set.
std::string HistoryFile();

// A UTF-8 path as std::filesystem takes it, and back: its narrow string
// is in the ANSI code page on Windows, which cannot spell every name.
std::filesystem::path PathOf(const std::string &utf8);
std::string Utf8Of(const std::filesystem::path &path);

// The command line's words after the program's name, in UTF-8 (on Windows
// from the wide command line: argv holds the ANSI code page's lossy copy).
std::vector<std::string> ProgramArguments(int argc, char **argv);

// The standard streams as zeqjtag uses them, while the object lives. On
// Windows: output bytes as written (binary mode, "\n" not "\r\n": JSON and
// scripts read the same on both systems), UTF-8 at a console.
class StandardStreams {
public:
    StandardStreams();
    ~StandardStreams();
    StandardStreams(const StandardStreams &) = delete;
    StandardStreams &operator=(const StandardStreams &) = delete;

private:
    unsigned m_consoleCodePage = 0; // the console's output code page to restore; 0: none
};
