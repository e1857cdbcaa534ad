// Queued command sequences: the library keeps the queue, the console only adds,
// clears and runs it.
#include "MainWindow.h"

#include "BitStringCodec.h"
#include "ExecuteBuffer.h"
#include "ScanOperands.h"
#include "ZEQJTAGDllInterface.h"

void TfrmJtagTest::btnJTAG_ClearCmdSequenceClick()
{
    const ZEQ_STATUS status = JTAG_ClearCmdSequence();
    // Both lines have always said "Sequences".
    if (status != ZEQ_SUCCESS)
        LogError("JTAG_ClearCmdSequences", status);
    else
        Log(QStringLiteral("JTAG_ClearCmdSequences success"));
}

void TfrmJtagTest::btnJTAG_ClearDeviceCmdSequenceClick()
{
    const ZEQ_STATUS status = JTAG_ClearDeviceCmdSequence(SelectedHandle());
    if (status != ZEQ_SUCCESS)
        LogError("JTAG_ClearDeviceCmdSequence", status);
    else
        Log(QStringLiteral("JTAG_ClearDeviceCmdSequence success"));
}

void TfrmJtagTest::btnJTAG_AddWriteCmdClick()
{
    const std::optional<WriteData> data = ReadWriteData(*this);
    if (!data)
        return;
    const ZEQ_STATUS status = JTAG_AddWriteCmd(SelectedRegisterFlag(), static_cast<std::uint32_t>(data->bitCount),
                                               data->bytes.data(), data->byteCount(), SelectedTapExitState());
    if (status != ZEQ_SUCCESS) {
        LogError("JTAG_AddWriteCmd", status);
        return;
    }
    LogWithWriteText("JTAG_AddWriteCmd: JTAG data written to internal buffer");
}

void TfrmJtagTest::btnJTAG_AddDeviceWriteCmdClick()
{
    const std::optional<WriteData> data = ReadWriteData(*this);
    if (!data)
        return;
    const ZEQ_STATUS status =
        JTAG_AddDeviceWriteCmd(SelectedHandle(), SelectedRegisterFlag(), static_cast<std::uint32_t>(data->bitCount),
                               data->bytes.data(), data->byteCount(), SelectedTapExitState());
    if (status != ZEQ_SUCCESS) {
        LogError("JTAG_AddDeviceWriteCmd", status);
        return;
    }
    LogWithWriteText("JTAG_AddDeviceWriteCmd: JTAG data written to internal buffer");
}

void TfrmJtagTest::btnJTAG_AddReadCmdClick()
{
    const std::optional<std::uint32_t> bits = ReadBitsToRead(*this, "JTAG_AddReadCmd");
    if (!bits)
        return;
    const ZEQ_STATUS status = JTAG_AddReadCmd(SelectedRegisterFlag(), *bits, SelectedTapExitState());
    if (status != ZEQ_SUCCESS) {
        LogError("JTAG_AddReadCmd", status);
        return;
    }
    Log(QStringLiteral("JTAG_AddReadCmd: JTAG data to read succesfully put in command buffer"));
}

void TfrmJtagTest::btnJTAG_AddDeviceReadCmdClick()
{
    const std::optional<std::uint32_t> bits = ReadBitsToRead(*this, "JTAG_AddDeviceReadCmd");
    if (!bits)
        return;
    const ZEQ_STATUS status = JTAG_AddDeviceReadCmd(SelectedHandle(), SelectedRegisterFlag(), *bits, SelectedTapExitState());
    if (status != ZEQ_SUCCESS) {
        LogError("JTAG_AddDeviceReadCmd", status);
        return;
    }
    Log(QStringLiteral("JTAG_AddDeviceReadCmd: JTAG data to read succesfully put in command buffer"));
}

void TfrmJtagTest::btnJTAG_AddWriteReadCmdClick()
{
    const std::optional<WriteData> data = ReadWriteData(*this);
    if (!data)
        return;
    const ZEQ_STATUS status = JTAG_AddWriteReadCmd(SelectedRegisterFlag(), static_cast<std::uint32_t>(data->bitCount),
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
    const std::optional<WriteData> data = ReadWriteData(*this);
    if (!data)
        return;
    const ZEQ_STATUS status =
        JTAG_AddDeviceWriteReadCmd(SelectedHandle(), SelectedRegisterFlag(), static_cast<std::uint32_t>(data->bitCount),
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
    const ZEQ_STATUS status = JTAG_ExecuteCmdSequence(SelectedHandle(), executeBuffer.data(), &bytesRead);
    if (status != ZEQ_SUCCESS) {
        LogError("JTAG_ExecuteCmdSequence", status);
        return;
    }
    const auto byteCount = static_cast<std::int32_t>(bytesRead);
    Logf("JTAG_ExecuteCmdSequence: JTAG command buffer executed (%d bytes read)", byteCount);
    std::string text;
    if (const std::optional<std::int32_t> bits = ExecuteBitsToShow(byteCount, ExecuteBuffer::Size)) {
        TByteArray buffer = executeBuffer.bytes();
        BytesToBitString(text, *bits, buffer);
    }
    LogWithBits("JTAG_ExecuteCmdSequence: JTAG data read", text);
}
