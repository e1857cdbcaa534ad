#include "BsdlLexer.h"

#include <cctype>

namespace {

bool IsLetter(char c)
{
    return std::isalpha(static_cast<unsigned char>(c)) != 0;
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsWordChar(char c)
{
    return IsLetter(c) || IsDigit(c) || c == '_';
}

std::string Upper(std::string_view text)
{
    std::string upper(text);
    for (char &c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper;
}

// Blanks of every kind, and the DOS end-of-file mark some old files carry.
bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v' || c == '\x1a';
}

} // namespace

std::vector<Token> LexBsdl(std::string_view text)
{
    std::vector<Token> tokens;
    unsigned line = 1;
    std::size_t at = 0;
    const std::size_t size = text.size();
    while (at < size) {
        const char c = text[at];
        if (c == '\n') {
            ++line;
            ++at;
        } else if (IsBlank(c)) {
            ++at;
        } else if (c == '-' && at + 1 < size && text[at + 1] == '-') {
            while (at < size && text[at] != '\n')
                ++at;
        } else if (IsLetter(c)) {
            const std::size_t start = at;
            while (at < size && IsWordChar(text[at]))
                ++at;
            const std::string_view word = text.substr(start, at - start);
            tokens.push_back({TokenKind::Identifier, Upper(word), line, std::string(word)});
        } else if (IsDigit(c)) {
            // 8, 25.0e6, 1.00e+07
            const std::size_t start = at;
            while (at < size && (IsDigit(text[at]) || text[at] == '.' || text[at] == '_'))
                ++at;
            if (at < size && (text[at] == 'e' || text[at] == 'E')) {
                ++at;
                if (at < size && (text[at] == '+' || text[at] == '-'))
                    ++at;
                while (at < size && IsDigit(text[at]))
                    ++at;
            }
            tokens.push_back({TokenKind::Number, std::string(text.substr(start, at - start)), line, {}});
        } else if (c == '"') {
            // VHDL doubles a quote inside a string.
            std::string value;
            ++at;
            for (;;) {
                if (at >= size || text[at] == '\n')
                    throw BsdlFailure{line, "a string is not closed on its line"};
                if (text[at] == '"') {
                    if (at + 1 < size && text[at + 1] == '"') {
                        value += '"';
                        at += 2;
                        continue;
                    }
                    ++at;
                    break;
                }
                value += text[at++];
            }
            tokens.push_back({TokenKind::String, std::move(value), line, {}});
        } else if (c == ':' && at + 1 < size && text[at + 1] == '=') {
            tokens.push_back({TokenKind::Symbol, ":=", line, {}});
            at += 2;
        } else if (std::string_view("();:,.&*=<>'/+-[]").find(c) != std::string_view::npos) {
            tokens.push_back({TokenKind::Symbol, std::string(1, c), line, {}});
            ++at;
        } else {
            const unsigned char byte = static_cast<unsigned char>(c);
            std::string shown = byte >= 0x20 && byte < 0x7f ? "'" + std::string(1, c) + "'" : "byte " + std::to_string(byte);
            throw BsdlFailure{line, "unexpected character " + shown + " outside a string or comment"};
        }
    }
    // The end stands on the last line that says anything.
    tokens.push_back({TokenKind::End, "", tokens.empty() ? line : tokens.back().line, {}});
    return tokens;
}
