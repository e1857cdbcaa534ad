#include "adapter/Adapter.h"

#include <utility>

namespace zeqlib {

using zeqsim::BitVector;
using zeqsim::PinBank;
using zeqsim::TapState;

Adapter::Adapter(zeqsim::AdapterSpec spec)
    : name_(std::move(spec.name)), location_(spec.location), trst_(spec.trst),
      chain_(std::move(spec.chain), spec.tdoIdle)
{
    applyTrst();
}

std::int32_t Adapter::frequency(std::uint32_t divisor)
{
    return static_cast<std::int32_t>(BaseClockHz / (std::int64_t{divisor} + 1));
}

void Adapter::open(std::int32_t handle)
{
    handle_ = handle;
    initialised_ = false;
}

void Adapter::close()
{
    handle_ = 0;
    initialised_ = false;
    sequence_.clear();
}

void Adapter::initialise(std::uint32_t divisor)
{
    divisor_ = divisor;
    lowerPins_ = 0;
    upperPins_ = 0;
    applyTrst();
    loopback_ = false;
    chain_.resetByTms();
    initialised_ = true;
}

std::uint8_t Adapter::pins(PinBank bank) const
{
    return bank == PinBank::Lower ? lowerPins_ : upperPins_;
}

void Adapter::setPins(PinBank bank, std::uint8_t levels)
{
    (bank == PinBank::Lower ? lowerPins_ : upperPins_) = levels & 0x0F;
    applyTrst();
}

void Adapter::applyTrst()
{
    if (trst_) {
        const bool high = (pins(trst_->bank) >> (trst_->pin - 1)) & 1;
        chain_.setResetHeld(!high);
    }
}

BitVector Adapter::scan(bool instructionRegister, const BitVector &tdi, TapState exitState)
{
    chain_.moveTo(instructionRegister ? TapState::ShiftIr : TapState::ShiftDr);
    BitVector tdo = chain_.shift(tdi, true);
    chain_.moveTo(exitState);
    return loopback_ ? tdi : tdo;
}

void Adapter::clockPulses(std::uint64_t count)
{
    chain_.idleClocks(count, true);
}

void Adapter::execute(std::uint8_t *readData)
{
    std::size_t offset = 0;
    for (const ScanCommand &command : sequence_.commands()) {
        const BitVector tdo = scan(command.instructionRegister, command.tdi, command.exitState);
        if (command.returnsData()) {
            tdo.toBytes(readData + offset);
            offset += command.readBytes();
        }
    }
}

} // namespace zeqlib
