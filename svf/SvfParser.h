// The grammar of SVF statements: words and values into a Statement. What a
// statement means in the light of earlier ones is SvfMachine's.
#pragma once

#include "SvfLexer.h"
#include "SvfStatement.h"

#include <cstdint>

namespace zeqsvf {

struct ParserLimits {
    // The longest scan or padding a statement may give; its values are held whole.
    std::uint32_t maxBits = 1u << 30;
};

// The next statement into `statement` (its buffers are reused); false at
// the end of the file. Throws SvfError.
bool ReadStatement(SvfLexer &lexer, Statement &statement, const ParserLimits &limits = {});

} // namespace zeqsvf
