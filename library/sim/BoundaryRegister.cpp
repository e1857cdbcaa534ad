/*
 * Turns the update stage and the pin mode into what each pin drives, and the sensed levels into
 * what the cells capture. Both directions share latch_, which a control cell can also capture
 * back. Sensed levels must be refreshed before capture() to be current.
 */
#include "sim/BoundaryRegister.h"

#include <utility>

namespace zeqsim {

// setup is moved from, so the sizes come from spec_, which is declared, and so initialised, first.
// setup must not be null.
BoundaryRegister::BoundaryRegister(std::shared_ptr<const BoundarySpec> setup)
    : spec_(std::move(setup)), latch_(spec_->cells.size()), sensed_(spec_->pins.size(), true)
{
    for (std::size_t i = 0; i < spec_->cells.size(); ++i)
        latch_.set(i, spec_->cells[i].initial);
}

BitVector BoundaryRegister::capture() const
{
    BitVector bits(spec_->cells.size());
    for (std::size_t i = 0; i < spec_->cells.size(); ++i) {
        const BoundaryCellSpec &cell = spec_->cells[i];
        if (cell.capturePin)
            bits.set(i, sensed_.get(*cell.capturePin));
        else
            bits.set(i, cell.captureLatch ? latch_.get(i) : cell.initial);
    }
    return bits;
}

PinDrive BoundaryRegister::drive(std::size_t pin) const
{
    const BoundaryPinSpec &setup = spec_->pins[pin];
    if (!setup.outputCell)
        return {};
    const bool driving = mode_ == PinMode::Extest || mode_ == PinMode::Clamp;
    // Without a control cell the output is always enabled; with disableValue true, a latched 0
    // enables it.
    const bool enabled = !setup.controlCell || latch_.get(*setup.controlCell) != setup.disableValue;
    if (driving && enabled)
        return {PinDrive::Strength::Strong, latch_.get(*setup.outputCell)};
    switch (setup.release) {
    case PinRelease::Weak0:
        return {PinDrive::Strength::Weak, false};
    case PinRelease::Weak1:
        return {PinDrive::Strength::Weak, true};
    case PinRelease::Keeper:
        return {PinDrive::Strength::Keeper, false};
    case PinRelease::Z:
        break;
    }
    return {};
}

} // namespace zeqsim
