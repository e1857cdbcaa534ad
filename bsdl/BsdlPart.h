// A part as its BSDL file describes it: the instruction register and its
// opcodes, the identification registers, the TAP pins, and the boundary
// register cell by cell with the ports those cells serve. Everything boundary
// scan needs to drive and sense a pin: per port its input, output and
// control cells; per cell its control cell, disable value and result.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

enum class PortDirection { In, Out, Inout, Buffer, Linkage };

enum class CellFunction { Input, Output2, Output3, Control, Controlr, Bidir, Clock, Internal, ObserveOnly };

// What a pin does while its output is disabled.
enum class DisableResult { Z, Weak0, Weak1, Pull0, Pull1, Keeper };

struct BsdlCell {
    unsigned number = 0;
    std::string type; // BC_1, AC_2, ... upper case
    std::string port; // empty for "*"
    CellFunction function = CellFunction::Internal;
    char safe = 'X'; // '0', '1' or 'X'
    std::optional<unsigned> controlCell;
    std::optional<unsigned> disableValue; // 0 or 1
    std::optional<DisableResult> disableResult;
    unsigned line = 0; // where the file lists it
};

struct BsdlPort {
    std::string name; // as declared; an element of a vector is "NAME(3)"
    PortDirection direction = PortDirection::Linkage;
    std::vector<std::string> pins; // of the package chosen
    std::optional<unsigned> inputCell;
    std::optional<unsigned> outputCell;
    std::optional<unsigned> controlCell; // the one the output cell names
};

struct BsdlInstruction {
    std::string name;                 // upper case
    std::vector<std::string> opcodes; // as written: first character nearest TDI; 0, 1 or X
    bool isPrivate = false;
};

struct BsdlRegisterAccess {
    std::string reg; // upper case: BOUNDARY, BYPASS, DEVICE_ID, or a vendor register
    std::optional<unsigned> length;
    std::vector<std::string> instructions;
};

struct BsdlTap {
    std::string tdi, tdo, tms, tck, trst; // port names; trst may be empty
    std::optional<double> maxTckHz;
};

struct BsdlPart {
    std::string entity;
    std::vector<std::string> packagesUsed; // upper case, as the use clauses name them
    std::optional<std::string> conformance;
    std::vector<std::string> packageMaps; // every PIN_MAP_STRING constant
    std::optional<std::string> package;   // the one whose pins the ports carry

    unsigned instructionLength = 0;
    std::vector<BsdlInstruction> instructions; // in the file's order
    std::optional<std::string> instructionCapture;
    std::optional<std::string> idcode;   // 32 characters, bit 31 first, X for don't-care
    std::optional<std::string> usercode; // likewise
    std::vector<BsdlRegisterAccess> registers;
    BsdlTap tap;

    unsigned boundaryLength = 0;
    std::vector<BsdlCell> boundary; // by cell number; a merged cell appears once per function
    std::vector<BsdlPort> ports;    // in the order declared

    const BsdlInstruction *instruction(std::string_view name) const;
    const BsdlPort *port(std::string_view name) const;
};

struct BsdlError {
    std::string file;
    unsigned line = 0;
    std::string message;

    // "FILE:LINE: message"
    std::string text() const;
};

// A pattern of 0, 1 and X as a number and a mask, the last character bit 0
// (the bit nearest TDO); X bits are 0 in both. At most 64 characters count.
struct BitPatternValue {
    std::uint64_t value = 0;
    std::uint64_t mask = 0;
};
BitPatternValue PatternValue(std::string_view pattern);

std::string_view DirectionName(PortDirection direction);  // "in", "out", ...
std::string_view FunctionName(CellFunction function);     // "INPUT", "OUTPUT3", ...
std::string_view DisableResultName(DisableResult result); // "Z", "WEAK0", ...
