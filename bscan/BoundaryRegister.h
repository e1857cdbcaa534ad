// One device's boundary register as its BSDL describes it: the bits a
// PRELOAD shifts in to drive chosen ports, what a capture says of each port,
// and the opcodes of the boundary-scan instructions.
#pragma once

#include "BsdlPart.h"
#include "ByteArray.h"

#include <optional>
#include <string>
#include <vector>

namespace zeqbscan {

enum class PinLevel { Low, High, Z };

struct PortDrive {
    const BsdlPort *port = nullptr;
    PinLevel level = PinLevel::Low;
};

// A port by its name (any case), or by a pin of the package its ports carry.
const BsdlPort *FindPort(const BsdlPart &part, const std::string &name);

// Why a port cannot be driven to `level`, or nothing when it can: a port
// needs an output cell, and a control cell to be released to z.
std::optional<std::string> DriveProblem(const BsdlPart &part, const BsdlPort &port, PinLevel level);

// "0", "1", "z" (any case) to a level.
std::optional<PinLevel> ParsePinLevel(const std::string &text);
char PinLevelChar(PinLevel level); // '0', '1', 'z'

// The register's boundaryLength bits, cell k at scan bit k: every cell at its
// safe value (X as 0), then each drive's output cell at its level with its
// control cell enabled, or for z the control cell at its disable value. The
// drives must have passed DriveProblem.
TByteArray PreloadBits(const BsdlPart &part, const std::vector<PortDrive> &drives = {});

// What a port reads in a captured register: its input cell, or for a port
// without one (an output only) what its output cell captures; nothing for a
// port without either (linkage).
std::optional<bool> PortLevel(const BsdlPort &port, const TByteArray &captured);

struct PortReading {
    const BsdlPort *port = nullptr;
    bool level = false;
};
// Every port that has a level to report, in the order declared.
std::vector<PortReading> PortLevels(const BsdlPart &part, const TByteArray &captured);

// Opcodes, instructionLength bits with the last character of the BSDL text at
// scan bit 0, X as 0. Nothing when the part has no such instruction.
// SAMPLE: SAMPLE, then SAMPLE/PRELOAD or SAMPLE_PRELOAD, then PRELOAD;
// PRELOAD prefers PRELOAD, then the SAMPLE names.
std::optional<TByteArray> OpcodeBits(const BsdlPart &part, const std::string &instruction);
std::optional<TByteArray> SampleOpcode(const BsdlPart &part);
std::optional<TByteArray> PreloadOpcode(const BsdlPart &part);
std::optional<TByteArray> ExtestOpcode(const BsdlPart &part);
// BYPASS's opcode, or all ones (which the standard reserves for it).
TByteArray BypassOpcode(const BsdlPart &part);

} // namespace zeqbscan
