// A chain of devices in boundary scan: each device's current instruction and
// the bits each data scan shifts into it, composed into one instruction scan
// and one data scan of the whole chain. A device that drives its pins
// (EXTEST) stays in EXTEST, and keeps its drive, while another samples.
// Device 0 is nearest TDO: its bits come first in every scan.
#pragma once

#include "BoundaryRegister.h"
#include "ByteArray.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zeqbscan {

// The adapter, as boundary scan uses it: one scan of count bits (the
// library's 2..524280) of the instruction or data registers, ending in
// Run-Test/Idle, with the bits read back. Throws whatever the implementation
// throws on failure.
class BscanPort {
public:
    virtual ~BscanPort() = default;
    virtual TByteArray scan(bool instructionRegister, const TByteArray &bits, std::uint32_t count) = 0;
};

enum class Mode { Bypass, Sample, Preload, Extest };

class BscanChain {
public:
    // Every device in BYPASS, by its instruction-register length.
    explicit BscanChain(std::vector<unsigned> irLengths);

    std::size_t size() const { return devices_.size(); }
    Mode mode(std::size_t device) const { return devices_[device].mode; }

    // What the next instruction scan loads into a device, its data register's
    // length and the bits each data scan shifts into it.
    void set(std::size_t device, Mode mode, TByteArray opcode, std::uint32_t drLength, TByteArray held);
    void setBypass(std::size_t device);
    void setHeld(std::size_t device, TByteArray held);

    // The instruction scan of every device's instruction. Throws
    // std::length_error when the chain's scan would be outside 2..524280 bits.
    void loadInstructions(BscanPort &port);
    // One data scan; each device's bits read back, in its own buffer.
    std::vector<TByteArray> scanData(BscanPort &port);

    std::size_t scans() const { return scans_; }

private:
    struct Device {
        unsigned irLength = 0;
        Mode mode = Mode::Bypass;
        TByteArray opcode;
        std::uint32_t drLength = 1;
        TByteArray held;
    };
    std::vector<Device> devices_;
    std::size_t scans_ = 0;
};

// The instruction scan of a chain: each device's opcode at its place, or all
// ones (BYPASS) where none is given. irLengths nearest TDO first.
TByteArray ComposeInstructions(const std::vector<unsigned> &irLengths, const std::vector<TByteArray> &opcodes);

// The device operations; `part` is the device's BSDL. Each throws
// std::invalid_argument when the part lacks the instruction it needs.
// SAMPLE/PRELOAD (loaded only when the device is not in it already, nor in
// EXTEST, which captures the pins as well and goes on driving), then one
// data scan; the device's register as captured.
TByteArray Sample(BscanPort &port, BscanChain &chain, std::size_t device, const BsdlPart &part);
// PRELOAD of the drives (safe values elsewhere), then EXTEST; a device
// already in EXTEST takes its new drive in one data scan.
void Extest(BscanPort &port, BscanChain &chain, std::size_t device, const BsdlPart &part,
            const std::vector<PortDrive> &drives);
// BYPASS again.
void Release(BscanPort &port, BscanChain &chain, std::size_t device);

} // namespace zeqbscan
