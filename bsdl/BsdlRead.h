// Reading a BSDL file: the text of one file to its part, or the one fault
// that stops it, with the file's name and the line. Attributes the reader
// does not use are skipped.
#pragma once

#include "BsdlPart.h"

#include <string>
#include <string_view>
#include <variant>

// `package` chooses one of the file's package maps by name (any case); empty,
// the one the generic names, or the only one there is; of several maps and
// no name, none (the ports then carry no pins).
std::variant<BsdlPart, BsdlError> ReadBsdl(std::string_view text, const std::string &file,
                                           std::string_view package = {});
