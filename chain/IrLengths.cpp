#include "IrLengths.h"

#include "PartsDatabase.h"
#include "ScanBits.h"
#include "zeqjtag.h"

#include <algorithm>

std::uint32_t IrMeasureBits(std::size_t deviceCount)
{
    const std::size_t devices = std::max<std::size_t>(deviceCount, 1);
    const std::size_t longest = std::min<std::size_t>(devices * MaxIrBitsPerDevice, (ZEQ_MAX_SCAN_BITS - 1) / 2);
    return static_cast<std::uint32_t>(2 * longest + 2);
}

TByteArray IrMeasurePattern(std::uint32_t bits)
{
    TByteArray pattern(ZEQ_BytesForBits(bits), 0xFF);
    if (!pattern.empty())
        pattern[0] = 0xFE;
    return pattern;
}

std::optional<std::uint32_t> MeasuredIrTotal(const TByteArray &readBack, std::uint32_t bits)
{
    const std::size_t available = std::min<std::size_t>(bits, readBack.size() * 8);
    for (std::size_t k = available; k-- > 0;) {
        if (ScanBit(readBack, k))
            continue;
        // The ones after the 0 must outnumber the bits before it (so they
        // filled every register) and be more than a capture of one device
        // can hold (its bit 1 is 0): else the 0 may be a capture's.
        const std::size_t ones = available - 1 - k;
        if (ones < k || ones <= MaxIrBitsPerDevice)
            return std::nullopt;
        return static_cast<std::uint32_t>(k);
    }
    return std::nullopt;
}

namespace {

// The first 64 captured bits of a device: a derived length may be longer
// than any database entry, and only the low bits are ever compared.
std::uint64_t CaptureAt(const TByteArray &captured, std::size_t offset, unsigned length)
{
    std::uint64_t value = 0;
    for (unsigned i = 0; i < length && i < 64; ++i)
        value |= static_cast<std::uint64_t>(ScanBit(captured, offset + i)) << i;
    return value;
}

// Fills in the lengths; says why when they cannot all be known.
std::string DecideLengths(const std::vector<IrExpectation> &devices, std::optional<std::uint32_t> total,
                          std::vector<IrDeviceFinding> &findings)
{
    std::uint64_t known = 0;
    std::vector<std::size_t> unknown;
    for (std::size_t i = 0; i < devices.size(); ++i) {
        if (devices[i].irlen) {
            findings[i].irlen = devices[i].irlen;
            findings[i].source = IrLengthSource::Database;
            known += *devices[i].irlen;
        } else {
            unknown.push_back(i);
        }
    }
    const auto device = [](std::size_t i) { return "device " + std::to_string(i + 1); };
    if (!total)
        return "the chain's instruction-register length could not be measured";
    const std::string measured = "the chain's instruction registers measure " + std::to_string(*total) + " bits";
    if (unknown.empty()) {
        if (known == *total)
            return {};
        return measured + ", but the database's lengths add up to " + std::to_string(known);
    }
    if (unknown.size() > 1) {
        std::string which;
        for (std::size_t i : unknown)
            which += (which.empty() ? "" : ", ") + device(i);
        return measured + "; the known lengths add up to " + std::to_string(known) + ", leaving " +
               (known <= *total ? std::to_string(*total - known) : std::string("less than nothing")) + " bits for " +
               std::to_string(unknown.size()) + " devices of unknown length (" + which + ")";
    }
    const std::size_t only = unknown.front();
    if (known + MinIrLength > *total)
        return measured + "; the known lengths add up to " + std::to_string(known) + ", leaving too few bits for " +
               device(only);
    findings[only].irlen = static_cast<unsigned>(*total - known);
    findings[only].source = IrLengthSource::Derived;
    return {};
}

} // namespace

IrFindings DecideIrLengths(const std::vector<IrExpectation> &devices, std::optional<std::uint32_t> total,
                           const TByteArray &captured)
{
    IrFindings findings;
    findings.devices.resize(devices.size());
    findings.why = DecideLengths(devices, total, findings.devices);
    findings.decided = findings.why.empty();
    if (!total)
        return findings;
    // Captures are checked where a device's place in the captured bits is
    // known: everywhere once decided, else up to the first unknown length
    // from the TDO end.
    std::size_t offset = 0;
    for (std::size_t i = 0; i < devices.size(); ++i) {
        const std::optional<unsigned> length = findings.devices[i].irlen;
        if (!length || offset + *length > *total || offset + *length > captured.size() * 8)
            break;
        if (!findings.decided && findings.devices[i].source != IrLengthSource::Database)
            break;
        const std::uint64_t capture = CaptureAt(captured, offset, *length);
        findings.devices[i].capture = capture;
        const std::uint64_t mask = devices[i].captureMask;
        findings.devices[i].captureOk =
            devices[i].capture ? (capture & mask) == (*devices[i].capture & mask) : (capture & 3u) == 1u;
        offset += *length;
    }
    return findings;
}
