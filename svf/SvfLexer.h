// Reads an SVF file as words, parentheses and semicolons, with the line and
// column of each, from a stream in fixed-size pieces: nothing but the value
// being read is held, however long the file or its lines are. Comments ('!'
// or "//" to the end of the line) and blanks, CR included, separate words
// anywhere, inside parentheses too.
#pragma once

#include "ByteArray.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace zeqsvf {

struct Position {
    std::uint64_t line = 1;
    std::uint64_t column = 1;
};

// What is wrong with the file, and where.
struct SvfError {
    Position at;
    std::string what;
};

struct Token {
    enum Kind { Word, Open, Close, Semicolon, End } kind = End;
    std::string text; // a word, upper-cased
    Position at;
};

class SvfLexer {
public:
    // Words longer than this are refused rather than held.
    static constexpr std::size_t MaxWordBytes = 64;

    // The stream stays the caller's; reading starts where it stands.
    explicit SvfLexer(std::FILE *stream);

    Token next();
    // Right after an Open token: the hex digits up to ')' as a value of
    // `bits` bits, scan bit k in byte k / 8 (the last digit holds bits 0..3).
    // Leading zeros are fine; a value wider than `bits` is an error.
    void readHex(std::uint32_t bits, TByteArray &value);

    // Bytes consumed so far.
    std::uint64_t offset() const { return consumed_; }

private:
    // The byte `ahead` places on, without consuming it.
    int peek(std::size_t ahead = 0);
    int get();
    // Past blanks and comments.
    void skipSpace();

    std::FILE *stream_;
    std::vector<char> buffer_;
    std::size_t at_ = 0;
    std::size_t filled_ = 0;
    bool eof_ = false;
    std::uint64_t consumed_ = 0;
    Position position_;
    std::vector<std::uint8_t> digits_; // significant hex digits of the value being read
};

} // namespace zeqsvf
