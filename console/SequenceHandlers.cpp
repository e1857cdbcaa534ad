// Queued command sequences: the library keeps the queue, the console only adds,
// clears and runs it.
#include "MainWindow.h"

#include "BitStringCodec.h"
#include "ExecuteBuffer.h"
#include "MaskedNumericField.h"
#include "ScanOperands.h"
#include "ZEQJTAGDllInterface.h"

void TfrmJtagTest::btnJTAG_ClearCmdSequenceClick()
{
    const ZEQ_STATUS status = CallLibrary(JTAG_ClearCmdSequence);
    // Both lines name the command in the plural, unlike the entry point, so
    // that its failure and its success begin with the same word.
    if (status != ZEQ_SUCCESS)
        LogError("JTAG_ClearCmdSequences", status);
    else
        Log(QStringLiteral("JTAG_ClearCmdSequences success"));
}

void TfrmJtagTest::btnJTAG_ClearDeviceCmdSequenceClick()
{
    const ZEQ_STATUS status = CallLibrary(JTAG_ClearDeviceCmdSequence, SelectedHandle());
    if (status != ZEQ_SUCCESS)
        LogError("JTAG_ClearDeviceCmdSequence", status);
    else
        Log(QStringLiteral("JTAG_ClearDeviceCmdSequence success"));
}

void TfrmJtagTest::btnJTAG_AddWriteCmdClick()
{
    const Operand<WriteData> data = ReadWriteData(WriteText());
    if (!data) {
        LogLine(data.refusal());
        return;
    }
    const ZEQ_STATUS status = CallLibrary(JTAG_AddWriteCmd, SelectedRegisterFlag(), data->bitCount, data->bytes.data(),
                                          data->byteCount(), SelectedTapExitState());
    if (status != ZEQ_SUCCESS) {
        LogError("JTAG_AddWriteCmd", status);
        return;
    }
    LogWithWriteText("JTAG_AddWriteCmd: JTAG data written to internal buffer");
}

void TfrmJtagTest::btnJTAG_AddDeviceWriteCmdClick()
{
    const Operand<WriteData> data = ReadWriteData(WriteText());
    if (!data) {
        LogLine(data.refusal());
        return;
    }
    const ZEQ_STATUS status =
        CallLibrary(JTAG_AddDeviceWriteCmd, SelectedHandle(), SelectedRegisterFlag(), data->bitCount,
                    data->bytes.data(), data->byteCount(), SelectedTapExitState());
    if (status != ZEQ_SUCCESS) {
        LogError("JTAG_AddDeviceWriteCmd", status);
        return;
    }
    LogWithWriteText("JTAG_AddDeviceWriteCmd: JTAG data written to internal buffer");
}

void TfrmJtagTest::btnJTAG_AddReadCmdClick()
{
    const Operand<std::uint32_t> bits = ReadBitsToRead(FieldValue(*mskReadBits), "JTAG_AddReadCmd");
    if (!bits) {
        LogLine(bits.refusal());
        return;
    }
    const ZEQ_STATUS status = CallLibrary(JTAG_AddReadCmd, SelectedRegisterFlag(), *bits, SelectedTapExitState());
    if (status != ZEQ_SUCCESS) {
        LogError("JTAG_AddReadCmd", status);
        return;
    }
    Log(QStringLiteral("JTAG_AddReadCmd: JTAG data to read succesfully put in command buffer"));
}

void TfrmJtagTest::btnJTAG_AddDeviceReadCmdClick()
{
    const Operand<std::uint32_t> bits = ReadBitsToRead(FieldValue(*mskReadBits), "JTAG_AddDeviceReadCmd");
    if (!bits) {
        LogLine(bits.refusal());
        return;
    }
    const ZEQ_STATUS status =
        CallLibrary(JTAG_AddDeviceReadCmd, SelectedHandle(), SelectedRegisterFlag(), *bits, SelectedTapExitState());
    if (status != ZEQ_SUCCESS) {
        LogError("JTAG_AddDeviceReadCmd", status);
        return;
    }
    Log(QStringLiteral("JTAG_AddDeviceReadCmd: JTAG data to read succesfully put in command buffer"));
}

void TfrmJtagTest::btnJTAG_AddWriteReadCmdClick()
{
    const Operand<WriteData> data = ReadWriteData(WriteText());
    if (!data) {
        LogLine(data.refusal());
        return;
    }
    const ZEQ_STATUS status = CallLibrary(JTAG_AddWriteReadCmd, SelectedRegisterFlag(), data->bitCount,
                                          data->bytes.data(), data->byteCount(), SelectedTapExitState());
    if (status != ZEQ_SUCCESS) {
        LogError("JTAG_AddWriteReadCmd", status);
        return;
    }
    LogWithWriteText("JTAG_AddWriteReadCmd: JTAG data written to internal buffer");
    Log(QStringLiteral("JTAG_AddWriteReadCmd: JTAG data to read succesfully put in command buffer"));
}

void TfrmJtagTest::btnJTAG_AddDeviceWriteReadCmdClick()
{
    const Operand<WriteData> data = ReadWriteData(WriteText());
    if (!data) {
        LogLine(data.refusal());
        return;
    }
    const ZEQ_STATUS status =
        CallLibrary(JTAG_AddDeviceWriteReadCmd, SelectedHandle(), SelectedRegisterFlag(), data->bitCount,
                    data->bytes.data(), data->byteCount(), SelectedTapExitState());
    if (status != ZEQ_SUCCESS) {
        LogError("JTAG_AddDeviceWriteReadCmd", status);
        return;
    }
    LogWithWriteText("JTAG_AddDeviceWriteReadCmd: JTAG data written to internal buffer");
    Log(QStringLiteral("JTAG_AddDeviceWriteReadCmd: JTAG data to read succesfully put in command buffer"));
}

void TfrmJtagTest::btnJTAG_ExecuteCmdSequenceClick()
{
    // The library gets no length with this buffer: it is bound by contract to
    // return at most 131072 bytes, and one that writes more must not reach
    // the console's memory.
    ExecuteBuffer executeBuffer;
    std::uint32_t bytesRead = 0;
    const ZEQ_STATUS status = CallLibrary(JTAG_ExecuteCmdSequence, SelectedHandle(), executeBuffer.data(), &bytesRead);
    if (status != ZEQ_SUCCESS) {
        LogError("JTAG_ExecuteCmdSequence", status);
        return;
    }
    // The count is shown signed, so a wild count reads as the negative
    // number it would be to a caller that takes it as an int.
    Logf("JTAG_ExecuteCmdSequence: JTAG command buffer executed (%d bytes read)", static_cast<std::int32_t>(bytesRead));
    // Rendered from the library's own pages, consumed in place: nothing reads them after this.
    const std::uint32_t bits = ExecuteBitsToShow(bytesRead, ExecuteBuffer::Size).value_or(0);
    LogWithBits("JTAG_ExecuteCmdSequence: JTAG data read", bits, executeBuffer.writable());
}
