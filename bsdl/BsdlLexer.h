// The VHDL subset BSDL is written in, as tokens with their line numbers:
// identifiers (any case), numbers, string literals and punctuation. Comments
// ("--" to the end of the line) are dropped. Adjacent strings joined by "&"
// stay separate tokens here; the parser joins them and keeps each piece's line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

enum class TokenKind { Identifier, Number, String, Symbol, End };

struct Token {
    TokenKind kind = TokenKind::End;
    std::string text; // identifiers upper case; strings without their quotes
    unsigned line = 0;
    std::string spelling; // an identifier as the file writes it

    bool is(std::string_view symbolOrWord) const { return kind != TokenKind::String && text == symbolOrWord; }
};

// Thrown by the reader's stages with the line at fault; ReadBsdl turns it
// into a BsdlError with the file's name.
struct BsdlFailure {
    unsigned line = 0;
    std::string message;
};

// Every token of the text, ending with one End token. Throws BsdlFailure for
// a string not closed on its line or a character VHDL does not have.
std::vector<Token> LexBsdl(std::string_view text);
