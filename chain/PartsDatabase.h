// The parts database: what is known of a part by its IDCODE. A JSON document
//   {"schema": 1, "parts": [{"idcode": "0x4BA00477", "mask": "0x0FFFFFFF",
//     "vendor": "...", "part": "...", "irlen": 4, "idcode_opcode": "0xE",
//     "ir_capture": "0x1"}, ...]}
// A part matches when (IDCODE & mask) == (idcode & mask). Opcodes and capture
// values are numbers whose bit 0 is the first bit shifted (nearest TDO);
// without ir_capture only the mandatory trailing 01 is checked.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

inline constexpr unsigned MinIrLength = 2;
inline constexpr unsigned MaxIrLength = 64;

struct PartEntry {
    std::uint32_t idcode = 0;
    std::uint32_t mask = 0;
    std::string vendor;
    std::string part;
    unsigned irlen = 0;
    std::uint64_t idcodeOpcode = 0;
    std::optional<std::uint64_t> irCapture;
    std::uint64_t irCaptureMask = ~std::uint64_t{0}; // the capture bits that are known
    std::string source;                              // the BSDL file it comes from; empty for a database's

    bool operator==(const PartEntry &) const = default;
};

using PartsDatabase = std::vector<PartEntry>;

// The entries of one file, or the one line that says what is wrong with it
// ("parts[2].irlen: must be an integer from 2 to 64"). A file is taken whole
// or not at all.
std::variant<PartsDatabase, std::string> ParsePartsDatabase(std::string_view text);

// The first entry that matches, or null.
const PartEntry *FindPart(const PartsDatabase &parts, std::uint32_t idcode);
