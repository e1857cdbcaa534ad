#include "ChainScans.h"

#include "ScanBits.h"

#include <stdexcept>
#include <string>

namespace zeqbscan {

namespace {

constexpr std::uint64_t MinScan = 2;
constexpr std::uint64_t MaxScan = 524280;

void CheckLength(std::uint64_t bits, const char *what)
{
    if (bits < MinScan || bits > MaxScan)
        throw std::length_error(std::string("a ") + what + " scan of " + std::to_string(bits) +
                                " bits; the library takes 2 to 524280");
}

} // namespace

BscanChain::BscanChain(std::vector<unsigned> irLengths)
{
    for (const unsigned length : irLengths)
        devices_.push_back({length, Mode::Bypass, {}, 1, {0}});
}

void BscanChain::set(std::size_t device, Mode mode, TByteArray opcode, std::uint32_t drLength, TByteArray held)
{
    devices_.at(device) = {devices_[device].irLength, mode, std::move(opcode), drLength, std::move(held)};
}

void BscanChain::setBypass(std::size_t device)
{
    devices_.at(device) = {devices_[device].irLength, Mode::Bypass, {}, 1, {0}};
}

void BscanChain::setHeld(std::size_t device, TByteArray held)
{
    devices_.at(device).held = std::move(held);
}

TByteArray ComposeInstructions(const std::vector<unsigned> &irLengths, const std::vector<TByteArray> &opcodes)
{
    std::uint64_t total = 0;
    for (const unsigned length : irLengths)
        total += length;
    TByteArray bits((total + 7) / 8, 0);
    std::size_t at = 0;
    for (std::size_t d = 0; d < irLengths.size(); ++d) {
        const bool given = d < opcodes.size() && !opcodes[d].empty();
        for (unsigned k = 0; k < irLengths[d]; ++k)
            SetScanBit(bits, at + k, given ? ScanBit(opcodes[d], k) : true);
        at += irLengths[d];
    }
    return bits;
}

void BscanChain::loadInstructions(BscanPort &port)
{
    std::vector<unsigned> lengths;
    std::vector<TByteArray> opcodes;
    std::uint64_t total = 0;
    for (const Device &device : devices_) {
        lengths.push_back(device.irLength);
        opcodes.push_back(device.mode == Mode::Bypass ? TByteArray{} : device.opcode);
        total += device.irLength;
    }
    CheckLength(total, "instruction");
    port.scan(true, ComposeInstructions(lengths, opcodes), static_cast<std::uint32_t>(total));
    ++scans_;
}

std::vector<TByteArray> BscanChain::scanData(BscanPort &port)
{
    std::uint64_t total = 0;
    for (const Device &device : devices_)
        total += device.drLength;
    CheckLength(total, "data");
    TByteArray bits((total + 7) / 8, 0);
    std::size_t at = 0;
    for (const Device &device : devices_) {
        for (std::uint32_t k = 0; k < device.drLength; ++k)
            if (k / 8 < device.held.size())
                SetScanBit(bits, at + k, ScanBit(device.held, k));
        at += device.drLength;
    }
    const TByteArray read = port.scan(false, bits, static_cast<std::uint32_t>(total));
    ++scans_;
    std::vector<TByteArray> captured;
    at = 0;
    for (const Device &device : devices_) {
        TByteArray own((device.drLength + 7) / 8, 0);
        for (std::uint32_t k = 0; k < device.drLength; ++k)
            if ((at + k) / 8 < read.size())
                SetScanBit(own, k, ScanBit(read, at + k));
        captured.push_back(std::move(own));
        at += device.drLength;
    }
    return captured;
}

namespace {

TByteArray Need(std::optional<TByteArray> opcode, const BsdlPart &part, const char *name)
{
    if (!opcode)
        throw std::invalid_argument(part.entity + " has no " + name + " instruction");
    return *opcode;
}

} // namespace

TByteArray Sample(BscanPort &port, BscanChain &chain, std::size_t device, const BsdlPart &part)
{
    // A device in EXTEST captures its pins too: sampled there, it keeps driving.
    if (chain.mode(device) != Mode::Sample && chain.mode(device) != Mode::Extest) {
        chain.set(device, Mode::Sample, Need(SampleOpcode(part), part, "SAMPLE"), part.boundaryLength,
                  PreloadBits(part));
        chain.loadInstructions(port);
    }
    return chain.scanData(port).at(device);
}

void Extest(BscanPort &port, BscanChain &chain, std::size_t device, const BsdlPart &part,
            const std::vector<PortDrive> &drives)
{
    const TByteArray extest = Need(ExtestOpcode(part), part, "EXTEST");
    TByteArray bits = PreloadBits(part, drives);
    if (chain.mode(device) == Mode::Extest) {
        chain.setHeld(device, std::move(bits));
        chain.scanData(port);
        return;
    }
    chain.set(device, Mode::Preload, Need(PreloadOpcode(part), part, "SAMPLE/PRELOAD"), part.boundaryLength, bits);
    chain.loadInstructions(port);
    chain.scanData(port);
    chain.set(device, Mode::Extest, extest, part.boundaryLength, std::move(bits));
    chain.loadInstructions(port);
}

void Release(BscanPort &port, BscanChain &chain, std::size_t device)
{
    chain.setBypass(device);
    chain.loadInstructions(port);
}

} // namespace zeqbscan
