// Immediate scans of the instruction and data registers.
#include "MainWindow.h"

#include "BitStringCodec.h"
#include "MaskedNumericField.h"
#include "ScanOperands.h"
#include "ZEQJTAGDllInterface.h"

void TfrmJtagTest::btnJTAG_WriteClick()
{
    const Operand<WriteData> data = ReadWriteData(WriteText());
    if (!data) {
        LogLine(data.refusal());
        return;
    }
    const ZEQ_STATUS status = CallLibrary(JTAG_Write, SelectedHandle(), SelectedRegisterFlag(), data->bitCount,
                                          data->bytes.data(), data->byteCount(), SelectedTapExitState());
    if (status != ZEQ_SUCCESS) {
        LogError("JTAG_Write", status);
        return;
    }
    // The text as the user typed it, blanks and all.
    LogWithWriteText("JTAG_Write: JTAG data written");
}

void TfrmJtagTest::btnJTAG_ReadClick()
{
    const Operand<std::uint32_t> bits = ReadBitsToRead(FieldValue(*mskReadBits), "JTAG_Read");
    if (!bits) {
        LogLine(bits.refusal());
        return;
    }
    // Sized for every bit asked for, whatever byte count the library reports.
    TByteArray buffer(ZEQ_BytesForBits(*bits), 0);
    std::uint32_t bytesRead = 0;
    const ZEQ_STATUS status = CallLibrary(JTAG_Read, SelectedHandle(), SelectedRegisterFlag(), *bits, buffer.data(),
                                          &bytesRead, SelectedTapExitState());
    if (status != ZEQ_SUCCESS) {
        LogError("JTAG_Read", status);
        return;
    }
    LogWithBits("JTAG_Read: JTAG data read", *bits, buffer);
}

void TfrmJtagTest::btnJTAG_WriteReadClick()
{
    const Operand<WriteData> data = ReadWriteData(WriteText());
    if (!data) {
        LogLine(data.refusal());
        return;
    }
    TByteArray readBuffer(data->bytes.size(), 0);
    std::uint32_t bytesRead = 0;
    const ZEQ_STATUS status =
        CallLibrary(JTAG_WriteRead, SelectedHandle(), SelectedRegisterFlag(), data->bitCount, data->bytes.data(),
                    data->byteCount(), readBuffer.data(), &bytesRead, SelectedTapExitState());
    if (status != ZEQ_SUCCESS) {
        LogError("JTAG_WriteRead", status);
        return;
    }
    LogWithWriteText("JTAG_WriteRead: JTAG data written");
    // As many bits as were written; the reported byte count is not used.
    LogWithBits("JTAG_WriteRead: JTAG data read", data->bitCount, readBuffer);
}
