// How a TDO mismatch is told: the first line names the file, the line and
// the statement; then want, read and mask, most significant bit first as
// SVF writes them, with the differing bits marked.
#pragma once

#include "SvfPlayer.h"

#include <string>

namespace zeqsvf {

// "FILE:LINE: TDO mismatch in SDR (N bits)" and the lines under it, each
// ending in a newline. Scans longer than 64 bits show the 64 around the
// first differing bit.
std::string MismatchText(const std::string &file, const Mismatch &mismatch);

// bits bits of value in hex, most significant digit first, as SVF writes them.
std::string HexText(const TByteArray &value, std::uint32_t bits);

} // namespace zeqsvf
