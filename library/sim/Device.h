#pragma once

#include "sim/BitVector.h"
#include "sim/BoundaryRegister.h"
#include "sim/TapController.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zeqsim {

// A data register beyond BYPASS and IDCODE, selected by its opcode.
struct DataRegisterSpec {
    std::uint64_t opcode = 0;
    std::size_t length = 1;
    // Captures what was last shifted in and updated rather than `capture`.
    bool captureLast = false;
    BitVector capture; // length bits when !captureLast
};

// One instruction of a device described by a BSDL file: the opcodes it
// answers to (the bits where mask is 1 equal to value's), the register it
// selects and what it makes of the pins.
struct InstructionSpec {
    enum class Target : std::uint8_t { Bypass, Idcode, Boundary, Register };
    std::uint64_t value = 0;
    std::uint64_t mask = 0;
    Target target = Target::Bypass;
    std::size_t registerIndex = 0; // into DeviceSpec::registers, for Target::Register
    PinMode pins = PinMode::System;
};

// What a device on a scan chain is made of.
struct DeviceSpec {
    std::size_t irLength = 2;    // 2..64
    std::uint64_t irCapture = 1; // ends in binary 01
    std::optional<std::uint32_t> idcode;
    std::uint64_t idcodeOpcode = 0; // also the instruction Test-Logic-Reset loads
    std::vector<DataRegisterSpec> registers;
    // Not empty: the instruction register decodes by these, the first that
    // matches; an opcode none matches selects BYPASS. Empty: by idcodeOpcode
    // and the registers' opcodes.
    std::vector<InstructionSpec> instructions;
    std::shared_ptr<const BoundarySpec> boundary; // none: no boundary register
    std::string name;                             // the configuration's, for messages; may be empty
};

// One register between TDI and TDO, shifted towards bit 0 with the new bit
// entering at the top. A ring, so one shift costs the same for any length.
class ShiftRegister {
public:
    void load(BitVector bits);
    std::size_t size() const { return bits_.size(); }
    bool out() const { return bits_.get(head_); }
    void shift(bool in);
    const BitVector &contents();

private:
    BitVector bits_;
    std::size_t head_ = 0;
};

// One device with its own TAP controller, instruction register and data
// registers. clock() is one rising edge of TCK followed by the falling edge.
class Device {
public:
    explicit Device(DeviceSpec setup);

    const DeviceSpec &setup() const { return setup_; }
    TapState state() const { return state_; }
    std::uint64_t instruction() const { return instruction_; }
    // Length of the data register the current instruction selects.
    std::size_t selectedLength() const;

    bool drivesTdo() const { return state_ == TapState::ShiftDr || state_ == TapState::ShiftIr; }
    // Valid while drivesTdo().
    bool tdo() const { return active().out(); }
    void clock(bool tms, bool tdi);
    // Asynchronous entry into Test-Logic-Reset (TRST, power-up).
    void reset();

    // The boundary register, for the board around the chain; null without one.
    BoundaryRegister *boundary() { return boundary_ ? &*boundary_ : nullptr; }
    const BoundaryRegister *boundary() const { return boundary_ ? &*boundary_ : nullptr; }

    // The register between TDI and TDO in Shift-DR or Shift-IR, for scans
    // that move many bits at once.
    ShiftRegister &active() { return state_ == TapState::ShiftIr ? ir_ : dr_; }
    const ShiftRegister &active() const { return state_ == TapState::ShiftIr ? ir_ : dr_; }

private:
    static constexpr int Boundary = -3;
    static constexpr int Bypass = -2;
    static constexpr int Idcode = -1;

    void enterState(TapState state);
    void select();
    void selectDecoded();
    BitVector captureValue() const;

    DeviceSpec setup_;
    TapState state_ = TapState::TestLogicReset;
    ShiftRegister ir_;
    ShiftRegister dr_;
    std::uint64_t instruction_ = 0;
    int selected_ = Bypass;          // Boundary, Bypass, Idcode, or an index into setup_.registers
    std::vector<BitVector> updated_; // per register: the value last updated
    std::optional<BoundaryRegister> boundary_;
};

} // namespace zeqsim
