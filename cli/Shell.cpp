#include "Shell.h"

#include "Files.h"
#include "Script.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>

#ifdef ZEQ_HAVE_LIBEDIT
#include <editline/readline.h>
#endif
#ifdef _WIN32
#include <io.h>
#define ZEQ_ISATTY(fd) _isatty(fd)
#else
#include <unistd.h>
#define ZEQ_ISATTY(fd) isatty(fd)
#endif

namespace {

constexpr const char *Prompt = "zeqjtag> ";
constexpr int HistoryLines = 1000;

// The lines typed: through line editing with a history file at a terminal,
// plain lines otherwise.
class ShellInput {
public:
    ShellInput() : m_terminal(ZEQ_ISATTY(0) && ZEQ_ISATTY(1))
    {
#ifdef ZEQ_HAVE_LIBEDIT
        if (m_terminal) {
            m_history = HistoryFile();
            using_history();
            stifle_history(HistoryLines);
            if (!m_history.empty())
                read_history(m_history.c_str());
        }
#endif
    }
    ~ShellInput()
    {
#ifdef ZEQ_HAVE_LIBEDIT
        if (m_terminal && !m_history.empty()) {
            std::error_code ignored;
            std::filesystem::create_directories(std::filesystem::path(m_history).parent_path(), ignored);
            write_history(m_history.c_str());
        }
#endif
    }
    ShellInput(const ShellInput &) = delete;
    ShellInput &operator=(const ShellInput &) = delete;

    bool terminal() const { return m_terminal; }

    std::optional<std::string> next()
    {
#ifdef ZEQ_HAVE_LIBEDIT
        if (m_terminal) {
            char *typed = readline(Prompt);
            if (!typed)
                return std::nullopt;
            std::string line = typed;
            std::free(typed);
            if (line.find_first_not_of(" \t") != std::string::npos)
                add_history(line.c_str());
            return line;
        }
#endif
        if (m_terminal) {
            std::fputs(Prompt, stdout);
            std::fflush(stdout);
        }
        std::string line;
        if (!std::getline(std::cin, line))
            return std::nullopt;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        return line;
    }

private:
    bool m_terminal;
    std::string m_history;
};

void Say(const std::string &where, const std::string &line)
{
    std::fflush(stdout);
    std::fprintf(stderr, "zeqjtag: %s%s\n", where.c_str(), line.c_str());
}

} // namespace

int RunShell(Context &context)
{
    ShellInput input;
    if (input.terminal())
        std::printf("zeqjtag shell: one adapter session until exit (or end of input); help lists the commands\n");
    int status = 0;
    std::size_t number = 0;
    while (const std::optional<std::string> text = input.next()) {
        ++number;
        const std::string where = input.terminal() ? "" : "-:" + std::to_string(number) + ": ";
        auto read = ReadScript(*text);
        if (const auto *error = std::get_if<ScriptError>(&read)) {
            Say(where, error->what);
            status = 2;
            continue;
        }
        for (const ScriptLine &line : std::get<std::vector<ScriptLine>>(read)) {
            const std::string &first = line.words.front();
            if (first == "exit" || first == "quit")
                return input.terminal() ? 0 : status;
            if (first == "help") {
                std::fputs(UsageText, stdout);
                continue;
            }
            auto parsed = ParseSubcommand(line.words);
            if (const auto *error = std::get_if<UsageError>(&parsed)) {
                Say(where, error->line);
                status = 2;
                continue;
            }
            const Command &command = std::get<Command>(parsed);
            if (command.kind == CommandKind::Run || command.kind == CommandKind::Shell ||
                command.kind == CommandKind::Svf) {
                Say(where, command.name + ": not inside the shell");
                status = 2;
                continue;
            }
            if (const Outcome outcome = RunGuarded(context, command); outcome.status != 0) {
                Say(where, outcome.line);
                status = outcome.status;
            }
            std::fflush(stdout);
        }
    }
    if (input.terminal())
        std::printf("\n");
    return input.terminal() ? 0 : status;
}
