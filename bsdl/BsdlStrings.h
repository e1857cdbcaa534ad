// The little languages inside BSDL's attribute strings: the package pin map,
// the instruction opcodes, name lists, bit patterns, the register access
// list and the boundary register's cells. Each reads one joined string and
// throws BsdlFailure at the line of the piece where it goes wrong.
#pragma once

#include "BsdlPart.h"
#include "BsdlSyntax.h"

#include <string>
#include <vector>

struct PinMapEntry {
    std::string port; // upper case
    std::vector<std::string> pins;
    unsigned line = 0;
};

struct OpcodeEntry {
    std::string name; // upper case
    std::vector<std::string> opcodes;
    unsigned line = 0;
};

// A cell as listed; its port is "NAME" or "NAME(3)" in upper case, empty for "*".
struct CellEntry {
    BsdlCell cell;
    std::string portKey;
};

std::vector<PinMapEntry> ReadPinMap(const BsdlText &text);
std::vector<OpcodeEntry> ReadOpcodes(const BsdlText &text);
// "NAME, NAME, ..." in upper case.
std::vector<std::string> ReadNames(const BsdlText &text, const std::string &what);
// 0, 1 and X (either case) with blanks ignored: exactly `length` of them, X upper case.
std::string ReadBitPattern(const BsdlText &text, const std::string &what, std::size_t length);
std::vector<BsdlRegisterAccess> ReadRegisterAccess(const BsdlText &text);
std::vector<CellEntry> ReadCells(const BsdlText &text);
