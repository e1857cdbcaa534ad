// Reading one device's IDCODE and interrogating a whole chain.
#include "MainWindow.h"

#include "ChainWalk.h"
#include "IdcodeDecoder.h"
#include "IdcodeRead.h"
#include "MaskedNumericField.h"
#include "StatusCodeName.h"
#include "ZEQJTAGDllInterface.h"

#include <array>
#include <cstdint>
#include <string>
#include <utility>

void TfrmJtagTest::btnReadIDCODEClick()
{
    const auto length = FieldValue(*mskIRLength);
    if (!length) {
        Log(QStringLiteral("Instruction register length conversion error"));
        return;
    }
    const std::uint32_t irLength = Low32(*length);
    if (static_cast<std::int32_t>(irLength) < 2) {
        Log(QStringLiteral("Instruction register must be >= 2"));
        return;
    }
    const auto bitCode = FieldValue(*mskIDCODEBitCode);
    if (!bitCode) {
        Log(QStringLiteral("IDCODE bit code conversion error"));
        return;
    }

    const TByteArray instruction = BuildIdcodeInstruction(irLength, Low32(*bitCode));
    ZEQ_STATUS status = CallLibrary(JTAG_Write, SelectedHandle(), ZEQ_TRUE, irLength, instruction.data(),
                                    static_cast<std::uint32_t>(instruction.size()), SelectedTapExitState());
    if (status != 0) {
        LogError("JTAG_Write", status);
        return;
    }

    std::array<std::uint8_t, 4> readData{};
    std::uint32_t bytesRead = 0;
    status =
        CallLibrary(JTAG_Read, SelectedHandle(), ZEQ_FALSE, 32, readData.data(), &bytesRead, SelectedTapExitState());
    if (status != 0) {
        Logf("Reading IDCODE failed with error: %s", std::string(StatusCodeName(status)).c_str());
        return;
    }

    for (const std::string &line : IdcodeReportLines(LittleEndianWord(readData.data())))
        LogLine(line);
}

void TfrmJtagTest::btnBlindInterrogationClick()
{
    // Two bits ending in Test-Logic-Reset put every TAP of the chain there.
    // The buffer is larger than the one byte a 2-bit read may fill, so a
    // library that writes too much cannot run past it.
    TByteArray resetData(ChainScanBytes, 0);
    std::uint32_t receivedCount = 0;
    ZEQ_STATUS status = CallLibrary(JTAG_Read, SelectedHandle(), ZEQ_FALSE, 2, resetData.data(), &receivedCount,
                                    ZEQ_TAP_TEST_LOGIC_RESET);
    if (status != 0) {
        LogError("JTAG_Read", status);
        return;
    }

    const TByteArray pattern = ChainScanPattern();
    TByteArray received(ChainScanBytes, 0);
    status = CallLibrary(JTAG_WriteRead, SelectedHandle(), ZEQ_FALSE, ChainScanBits, pattern.data(),
                         static_cast<std::uint32_t>(pattern.size()), received.data(), &receivedCount,
                         SelectedTapExitState());
    if (status != 0) {
        LogError("JTAG_WriteRead", status);
        return;
    }

    Log(QStringLiteral("Blind interrogation: First detected device is the device at the end of the chain"));
    const ChainWalkResult walk = WalkChain(std::move(received), receivedCount);
    if (!walk.endOfChainFound) {
        Log(QStringLiteral("  Error: No end of chain detected (check target/power)"));
        return;
    }
    LogLines(walk.lines);
}
