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

Device::Device(DeviceSpec spec) : spec_(std::move(spec))
{
    updated_.resize(spec_.registers.size());
    for (std::size_t i = 0; i < spec_.registers.size(); ++i)
        if (spec_.registers[i].captureLast)
            updated_[i] = BitVector(spec_.registers[i].length);
    reset();
}

std::size_t Device::selectedLength() const
{
    if (selected_ == Bypass)
        return 1;
    if (selected_ == Idcode)
        return 32;
    return spec_.registers[static_cast<std::size_t>(selected_)].length;
}

void Device::clock(bool tms, bool tdi)
{
    switch (state_) {
    case TapState::CaptureDr:
        dr_.load(captureValue());
        break;
    case TapState::CaptureIr:
        ir_.load(BitVector::fromUint(spec_.irCapture, spec_.irLength));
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
        instruction_ = spec_.idcode ? spec_.idcodeOpcode : ~std::uint64_t{0} >> (64 - spec_.irLength);
        select();
        break;
    case TapState::UpdateIr:
        instruction_ = ir_.contents().toUint64();
        select();
        break;
    case TapState::UpdateDr:
        if (selected_ >= 0 && spec_.registers[static_cast<std::size_t>(selected_)].captureLast)
            updated_[static_cast<std::size_t>(selected_)] = dr_.contents();
        break;
    default:
        break;
    }
}

void Device::select()
{
    selected_ = Bypass;
    if (spec_.idcode && instruction_ == spec_.idcodeOpcode) {
        selected_ = Idcode;
        return;
    }
    for (std::size_t i = 0; i < spec_.registers.size(); ++i)
        if (spec_.registers[i].opcode == instruction_)
            selected_ = static_cast<int>(i);
}

BitVector Device::captureValue() const
{
    if (selected_ == Bypass)
        return BitVector(1);
    if (selected_ == Idcode)
        return BitVector::fromUint(*spec_.idcode, 32);
    const auto index = static_cast<std::size_t>(selected_);
    return spec_.registers[index].captureLast ? updated_[index] : spec_.registers[index].capture;
}

} // namespace zeqsim
