#include "SvfLexer.h"

#include "HexDigit.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace zeqsvf {

namespace {

constexpr std::size_t ChunkBytes = 64 * 1024;

bool IsBlank(int c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

bool EndsWord(int c)
{
    return c == EOF || IsBlank(c) || c == '(' || c == ')' || c == ';' || c == '!';
}

// A byte as a message shows it: printable ones quoted, others by number.
std::string Shown(int c)
{
    if (c > ' ' && c < 0x7F)
        return std::string("'") + static_cast<char>(c) + "'";
    char text[16];
    std::snprintf(text, sizeof text, "byte 0x%02X", static_cast<unsigned>(c));
    return text;
}

char Upper(int c)
{
    return static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
}

} // namespace

SvfLexer::SvfLexer(std::FILE *stream) : stream_(stream), buffer_(ChunkBytes) {}

int SvfLexer::peek(std::size_t ahead)
{
    if (at_ + ahead >= filled_ && !eof_) {
        // Keep what is left, then fill the rest of the buffer.
        std::copy(buffer_.begin() + static_cast<std::ptrdiff_t>(at_), buffer_.begin() + static_cast<std::ptrdiff_t>(filled_),
                  buffer_.begin());
        filled_ -= at_;
        at_ = 0;
        while (filled_ < buffer_.size() && !eof_) {
            const std::size_t got = std::fread(buffer_.data() + filled_, 1, buffer_.size() - filled_, stream_);
            filled_ += got;
            if (got == 0)
                eof_ = true;
        }
    }
    if (at_ + ahead >= filled_)
        return EOF;
    return static_cast<unsigned char>(buffer_[at_ + ahead]);
}

int SvfLexer::get()
{
    const int c = peek();
    if (c == EOF)
        return c;
    ++at_;
    ++consumed_;
    if (c == '\n') {
        ++position_.line;
        position_.column = 1;
    } else {
        ++position_.column;
    }
    return c;
}

void SvfLexer::skipSpace()
{
    for (;;) {
        const int c = peek();
        if (IsBlank(c)) {
            get();
            continue;
        }
        bool comment = c == '!';
        if (c == '/') {
            // A lone '/' is a word.
            if (peek(1) != '/')
                return;
            comment = true;
        }
        if (!comment)
            return;
        while (peek() != EOF && peek() != '\n')
            get();
    }
}

Token SvfLexer::next()
{
    skipSpace();
    Token token;
    token.at = position_;
    const int c = get();
    switch (c) {
    case EOF:
        token.kind = Token::End;
        return token;
    case '(':
        token.kind = Token::Open;
        return token;
    case ')':
        token.kind = Token::Close;
        return token;
    case ';':
        token.kind = Token::Semicolon;
        return token;
    default:
        break;
    }
    token.kind = Token::Word;
    token.text.push_back(Upper(c));
    for (;;) {
        const int d = peek();
        if (EndsWord(d))
            break;
        if (d == '/' && peek(1) == '/')
            break; // a comment right after the word
        if (token.text.size() >= MaxWordBytes)
            throw SvfError{token.at, "a word longer than " + std::to_string(MaxWordBytes) + " characters"};
        token.text.push_back(Upper(get()));
    }
    return token;
}

void SvfLexer::readHex(std::uint32_t bits, TByteArray &value)
{
    const Position start = position_;
    const std::uint64_t room = (std::uint64_t{bits} + 3) / 4; // digits that can be significant
    digits_.clear();
    for (;;) {
        skipSpace();
        const Position at = position_;
        const int c = get();
        if (c == ')')
            break;
        if (c == EOF)
            throw SvfError{start, "no ')' closes this value"};
        const int digit = HexDigit(c);
        if (digit < 0)
            throw SvfError{at, Shown(c) + " is not a hex digit"};
        if (digit == 0 && digits_.empty())
            continue; // a leading zero
        if (digits_.size() >= room)
            throw SvfError{start, "the value is wider than its " + std::to_string(bits) + " bits"};
        digits_.push_back(static_cast<std::uint8_t>(digit));
    }
    const unsigned topBits = bits % 4;
    if (digits_.size() == room && topBits != 0 && digits_.front() >= (1u << topBits))
        throw SvfError{start, "the value is wider than its " + std::to_string(bits) + " bits"};
    value.assign((std::uint64_t{bits} + 7) / 8, 0);
    // The last digit holds bits 0..3.
    const std::size_t n = digits_.size();
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t digit = digits_[n - 1 - i];
        value[i / 2] = static_cast<std::uint8_t>(value[i / 2] | (i % 2 ? digit << 4 : digit));
    }
}

} // namespace zeqsvf
