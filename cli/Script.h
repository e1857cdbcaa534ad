// The script `run` reads: one command per line, words split at blanks and
// tabs, "double quotes" around a word with blanks in it (a bit text), '#' to
// the end of the line a comment. The whole script is read, and every line
// parsed, before the adapter is touched.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct ScriptLine {
    std::size_t number = 0; // 1-based line number in the file
    std::vector<std::string> words;
};

struct ScriptError {
    std::size_t number = 0;
    std::string what;
};

// The lines that hold a command; blank and comment lines are left out.
// Fails on a quote left open or a NUL byte.
std::variant<std::vector<ScriptLine>, ScriptError> ReadScript(std::string_view text);
