// Any text as a `run` script: the reader and, line by line, the command
// parser. Lines come back numbered in order; a script written back from the
// words read (each word quoted) reads as the same words; every line either
// parses as a command or is refused with a line of text.
#include "CommandLine.h"
#include "FuzzCheck.h"
#include "Script.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    const auto read = ReadScript(text);
    std::size_t newlines = 0;
    for (const char c : text)
        newlines += c == '\n';
    if (const auto *error = std::get_if<ScriptError>(&read)) {
        FUZZ_CHECK(error->number >= 1 && error->number <= newlines + 1);
        FUZZ_CHECK(!error->what.empty());
        return 0;
    }
    const auto &lines = std::get<std::vector<ScriptLine>>(read);
    std::size_t last = 0;
    std::string written;
    for (const ScriptLine &line : lines) {
        FUZZ_CHECK(line.number > last && line.number <= newlines + 1);
        last = line.number;
        FUZZ_CHECK(!line.words.empty());
        for (const std::string &word : line.words) {
            FUZZ_CHECK(word.find('\n') == std::string::npos && word.find('"') == std::string::npos);
            written += "\"" + word + "\" ";
        }
        written += "# again\n";

        const auto parsed = ParseSubcommand(line.words);
        if (const auto *refusal = std::get_if<UsageError>(&parsed))
            FUZZ_CHECK(!refusal->line.empty() && refusal->line.find('\n') == std::string::npos);
    }
    const auto again = ReadScript(written);
    FUZZ_CHECK(std::holds_alternative<std::vector<ScriptLine>>(again));
    const auto &reread = std::get<std::vector<ScriptLine>>(again);
    FUZZ_CHECK(reread.size() == lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i)
        FUZZ_CHECK(reread[i].words == lines[i].words && reread[i].number == i + 1);
    return 0;
}
