#include "sim/Device.h"

#include <utility>

namespace zeqsim {

void ShiftRegister::load(BitVector bits)
{
    bits_ = std::move(bits);
    head_ = 0;
}

void ShiftRegister::shift(bool in)
{
    // The bit leaving at head_ is replaced by the one entering at the top.
    bits_.set(head_, in);
    if (++head_ == bits_.size())
        head_ = 0;
}

const BitVector &ShiftRegister::contents()
{
    if (head_ != 0) {
        BitVector rotated = bits_.slice(head_, bits_.size() - head_);
        rotated.append(bits_, 0, head_);
        bits_ = std::move(rotated);
        head_ = 0;
    }
    return bits_;
}

Device::Device(DeviceSpec setup) : setup_(std::move(setup))
{
    if (setup_.boundary)
        boundary_.emplace(setup_.boundary);
    updated_.resize(setup_.registers.size());
    for (std::size_t i = 0; i < setup_.registers.size(); ++i)
        if (setup_.registers[i].captureLast)
            updated_[i] = BitVector(setup_.registers[i].length);
    reset();
}

std::size_t Device::selectedLength() const
{
    if (selected_ == Bypass)
        return 1;
    if (selected_ == Idcode)
        return 32;
    if (selected_ == Boundary)
        return boundary_->length();
    return setup_.registers[static_cast<std::size_t>(selected_)].length;
}

void Device::clock(bool tms, bool tdi)
{
    switch (state_) {
    case TapState::CaptureDr:
        dr_.load(captureValue());
        break;
    case TapState::CaptureIr:
        ir_.load(BitVector::fromUint(setup_.irCapture, setup_.irLength));
        break;
    case TapState::ShiftDr:
        dr_.shift(tdi);
        break;
    case TapState::ShiftIr:
        ir_.shift(tdi);
        break;
    default:
        break;
    }
    enterState(NextTapState(state_, tms));
}

void Device::reset()
{
    enterState(TapState::TestLogicReset);
}

// Actions on the falling edge in the new state: updates and the reset.
void Device::enterState(TapState state)
{
    state_ = state;
    switch (state) {
    case TapState::TestLogicReset:
        instruction_ = setup_.idcode ? setup_.idcodeOpcode : ~std::uint64_t{0} >> (64 - setup_.irLength);
        select();
        break;
    case TapState::UpdateIr:
        instruction_ = ir_.contents().toUint64();
        select();
        break;
    case TapState::UpdateDr:
        if (selected_ == Boundary)
            boundary_->update(dr_.contents());
        else if (selected_ >= 0 && setup_.registers[static_cast<std::size_t>(selected_)].captureLast)
            updated_[static_cast<std::size_t>(selected_)] = dr_.contents();
        break;
    default:
        break;
    }
}

void Device::select()
{
    selected_ = Bypass;
    if (!setup_.instructions.empty()) {
        selectDecoded();
        return;
    }
    if (setup_.idcode && instruction_ == setup_.idcodeOpcode) {
        selected_ = Idcode;
        return;
    }
    for (std::size_t i = 0; i < setup_.registers.size(); ++i)
        if (setup_.registers[i].opcode == instruction_)
            selected_ = static_cast<int>(i);
}

void Device::selectDecoded()
{
    PinMode pins = PinMode::System;
    for (const InstructionSpec &decoded : setup_.instructions) {
        if ((instruction_ & decoded.mask) != decoded.value)
            continue;
        pins = decoded.pins;
        switch (decoded.target) {
        case InstructionSpec::Target::Bypass:
            break;
        case InstructionSpec::Target::Idcode:
            selected_ = setup_.idcode ? Idcode : Bypass;
            break;
        case InstructionSpec::Target::Boundary:
            selected_ = boundary_ ? Boundary : Bypass;
            break;
        case InstructionSpec::Target::Register:
            if (decoded.registerIndex < setup_.registers.size())
                selected_ = static_cast<int>(decoded.registerIndex);
            break;
        }
        break;
    }
    if (boundary_)
        boundary_->setMode(pins);
}

BitVector Device::captureValue() const
{
    if (selected_ == Bypass)
        return BitVector(1);
    if (selected_ == Idcode)
        return BitVector::fromUint(*setup_.idcode, 32);
    if (selected_ == Boundary)
        return boundary_->capture();
    const auto index = static_cast<std::size_t>(selected_);
    return setup_.registers[index].captureLast ? updated_[index] : setup_.registers[index].capture;
}

} // namespace zeqsim
