// The boundary register of a boundary-scan device: its cells' capture and
// update stages and what its outputs do to the pins. The board around the
// devices (sim/Board.h) tells each register the levels its pins sense and
// asks it what each pin drives.
#pragma once

#include "sim/BitVector.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace zeqsim {

// What the current instruction makes of the pins.
enum class PinMode : std::uint8_t {
    System, // the device's own logic has them (SAMPLE/PRELOAD, BYPASS, ...): it drives nothing
    Extest, // outputs from the update stage, where their control cells enable them (EXTEST, INTEST)
    Clamp,  // the same, with the bypass register selected
    Highz,  // every output disabled
};

// What an output leaves on its pin while disabled.
enum class PinRelease : std::uint8_t { Z, Weak0, Weak1, Keeper };

struct BoundaryCellSpec {
    // The pin whose level this cell captures; none: it captures `initial`,
    // or its own update stage when captureLatch (a control cell).
    std::optional<std::size_t> capturePin;
    bool captureLatch = false;
    bool initial = false; // also the update stage's value at power-up
};

struct BoundaryPinSpec {
    std::optional<std::size_t> outputCell; // none: an input only
    std::optional<std::size_t> controlCell;
    bool disableValue = false;
    PinRelease release = PinRelease::Z;
};

// Cell 0 is the one nearest TDO.
struct BoundarySpec {
    std::vector<BoundaryCellSpec> cells;
    std::vector<BoundaryPinSpec> pins;
};

// What one pin of a device puts on its net.
struct PinDrive {
    enum class Strength : std::uint8_t { None, Keeper, Weak, Strong };
    Strength strength = Strength::None;
    bool level = false;
};

class BoundaryRegister {
public:
    explicit BoundaryRegister(std::shared_ptr<const BoundarySpec> setup);

    std::size_t length() const { return spec_->cells.size(); }
    std::size_t pinCount() const { return spec_->pins.size(); }

    PinMode mode() const { return mode_; }
    void setMode(PinMode mode) { mode_ = mode; }

    // Capture-DR: each cell's parallel input.
    BitVector capture() const;
    // Update-DR: the update stage takes what was shifted in.
    void update(const BitVector &bits) { latch_ = bits; }
    const BitVector &latch() const { return latch_; }

    PinDrive drive(std::size_t pin) const;
    void sense(std::size_t pin, bool level) { sensed_.set(pin, level); }
    bool sensed(std::size_t pin) const { return sensed_.get(pin); }

private:
    std::shared_ptr<const BoundarySpec> spec_;
    PinMode mode_ = PinMode::System;
    BitVector latch_;
    BitVector sensed_;
};

} // namespace zeqsim
