// What zeqjtag reads besides the library: scripts and parts databases.
#pragma once

#include <cstdio>
#include <optional>
#include <string>

// The whole of a regular file (at most 16 MiB), or nothing with the reason
// in `error` (and `missing` set when there is no such file). A FIFO, a
// device or a folder is refused without waiting on it.
std::optional<std::string> ReadRegularFile(const std::string &path, std::string &error, bool *missing = nullptr);
// The whole of an open stream (standard input), at most 16 MiB.
std::optional<std::string> ReadStream(std::FILE *stream, std::string &error);

// Where the shipped data files are: share/zeqjtag beside the program's
// bin folder, in the build tree and installed alike.
std::string ShippedDataFolder();
// $XDG_CONFIG_HOME/zeqjtag/parts.json, or ~/.config/zeqjtag/parts.json;
// empty when neither variable is set.
std::string UserPartsFile();
// The shell's history: $XDG_STATE_HOME/zeqjtag/history, or
// ~/.local/state/zeqjtag/history; empty when neither variable is set.
std::string HistoryFile();
