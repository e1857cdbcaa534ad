/*
 * Finds out which devices sit on a JTAG chain and how long their instruction registers are.
 * IdentifyChain resets the chain, scans its data registers, looks each IDCODE up in the parts
 * database, then measures the instruction registers with a second scan and weighs the result
 * against the expected lengths. Library calls go through Check.
 */
#include "ChainIdentity.h"

#include "LibraryCall.h"
#include "LibraryText.h"

#include <filesystem>
#include <string>

void ResetChain(ZEQ_HANDLE handle)
{
    std::uint8_t bytes[4] = {};
    std::uint32_t bytesRead = 0;
    Check("JTAG_Read", JTAG_Read(handle, ZEQ_FALSE, 2, bytes, &bytesRead, ZEQ_TAP_TEST_LOGIC_RESET));
}

BlindScan BlindInterrogationScan(ZEQ_HANDLE handle, std::uint32_t tapExitState)
{
    ResetChain(handle);
    const TByteArray pattern = ChainScanPattern();
    BlindScan scan;
    scan.received.assign(ChainScanBytes, 0);
    Check("JTAG_WriteRead",
          JTAG_WriteRead(handle, ZEQ_FALSE, ChainScanBits, pattern.data(), static_cast<std::uint32_t>(pattern.size()),
                         scan.received.data(), &scan.receivedCount, tapExitState));
    return scan;
}

ChainIdentity IdentifyChain(ZEQ_HANDLE handle, const PartsDatabase &parts)
{
    ChainIdentity chain;
    BlindScan scan = BlindInterrogationScan(handle, ZEQ_TAP_RUN_TEST_IDLE);
    chain.walk = WalkChainRegisters(std::move(scan.received), scan.receivedCount);
    // Without the chain's end the device count is not known, so parts, irTotal and ir keep their
    // defaults.
    if (!chain.walk.endOfChainFound)
        return chain;

    std::vector<IrExpectation> expectations;
    for (const std::optional<std::uint32_t> &idcode : chain.walk.registers) {
        const PartEntry *part = idcode ? FindPart(parts, *idcode) : nullptr;
        // One entry per register, null included, so parts and expectations share the device index.
        // The pointers are not copies: the entries must outlive the ChainIdentity.
        chain.parts.push_back(part);
        expectations.push_back(part ? IrExpectation{part->irlen, part->irCapture, part->irCaptureMask}
                                    : IrExpectation{});
    }

    // The data scan left every instruction register as Test-Logic-Reset set it.
    const std::uint32_t bits = IrMeasureBits(chain.deviceCount());
    const TByteArray pattern = IrMeasurePattern(bits);
    TByteArray readBack(pattern.size(), 0);
    std::uint32_t bytesRead = 0;
    Check("JTAG_WriteRead",
          JTAG_WriteRead(handle, ZEQ_TRUE, bits, pattern.data(), static_cast<std::uint32_t>(pattern.size()),
                         readBack.data(), &bytesRead, ZEQ_TAP_RUN_TEST_IDLE));
    // Only the bytes the library says it returned count.
    if (bytesRead < readBack.size())
        readBack.resize(bytesRead);
    chain.irTotal = MeasuredIrTotal(readBack, bits);
    chain.ir = DecideIrLengths(expectations, chain.irTotal, readBack);
    // The measuring pattern has passed into the instruction registers, so the reset puts back the
    // reset instruction.
    ResetChain(handle);
    return chain;
}

std::vector<AdapterEntry> ListAdapters()
{
    std::int32_t count = 0;
    Check("JTAG_GetNumDevices", JTAG_GetNumDevices(&count));
    std::vector<AdapterEntry> adapters;
    // Lists at most 1000 adapters; a count of zero or less gives an empty list.
    for (std::int32_t i = 0; i < count && i < 1000; ++i) {
        std::vector<char> name(ZEQ_DEVICE_NAME_BUFFER_SIZE, '\0');
        std::int32_t location = 0;
        Check("JTAG_GetDeviceNameLocID", JTAG_GetDeviceNameLocID(static_cast<std::uint32_t>(i), name.data(),
                                                                 ZEQ_DEVICE_NAME_BUFFER_SIZE, &location));
        adapters.push_back({static_cast<std::uint32_t>(i), TextFromBuffer(name), location});
    }
    return adapters;
}

std::string PartText(const PartEntry *part)
{
    if (!part)
        return "-";
    if (part->source.empty())
        return part->part;
    // The file's name alone; on Windows after either separator.
    const std::u8string name =
        std::filesystem::path(std::u8string(part->source.begin(), part->source.end())).filename().u8string();
    // Part "ZQ44" with source "bsdl/ZQ44.bsd" gives "ZQ44 (ZQ44.bsd)". The name went through
    // char8_t so its bytes are taken as UTF-8, whatever the system code page.
    return part->part + " (" + std::string(name.begin(), name.end()) + ")";
}
