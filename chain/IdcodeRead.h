// The pure parts of reading one device's IDCODE.
#pragma once

#include "ByteArray.h"

#include <cstdint>
#include <string>
#include <vector>

// The instruction data for an instruction register of irLength bits (>= 2):
// ceil(irLength / 8) bytes, byte 0 = bits 7..0 of the code, byte 1 (when
// there is one) = bits 15..8, later bytes 0. Bits of the code above irLength
// stay in the array; only irLength bits are shifted out.
TByteArray BuildIdcodeInstruction(std::uint32_t irLength, std::uint32_t bitCode);

// The log lines for a word read back: four lines for a word with the valid
// mark, the "No valid IDCODE" line otherwise.
std::vector<std::string> IdcodeReportLines(std::uint32_t word);
