#include "Script.h"

std::variant<std::vector<ScriptLine>, ScriptError> ReadScript(std::string_view text)
{
    std::vector<ScriptLine> lines;
    std::size_t number = 0;
    while (!text.empty()) {
        ++number;
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);

        ScriptLine parsed{number, {}};
        std::string word;
        bool inWord = false;
        bool quoted = false;
        for (const char c : line) {
            if (c == '\0')
                return ScriptError{number, "a NUL byte"};
            if (quoted) {
                if (c == '"')
                    quoted = false;
                else
                    word += c;
                continue;
            }
            if (c == '#')
                break;
            if (c == ' ' || c == '\t') {
                if (inWord)
                    parsed.words.push_back(std::move(word));
                word.clear();
                inWord = false;
            } else if (c == '"') {
                quoted = true;
                inWord = true;
            } else {
                word += c;
                inWord = true;
            }
        }
        if (quoted)
            return ScriptError{number, "a quote left open"};
        if (inWord)
            parsed.words.push_back(std::move(word));
        if (!parsed.words.empty())
            lines.push_back(std::move(parsed));
    }
    return lines;
}
