// Immediate scans of the instruction and data registers.
#include "MainWindow.h"

#include "BitStringCodec.h"
#include "MaskedNumericField.h"
#include "ScanOperands.h"
#include "ZEQJTAGDllInterface.h"

std::optional<WriteData> ReadWriteData(TfrmJtagTest &window)
{
    WriteData data;
    const QStringView text = window.WriteText();
    if (!BitStringToBytes(std::u16string_view(text.utf16(), static_cast<std::size_t>(text.size())), data.bitCount,
                          data.bytes)) {
        window.Log(QStringLiteral("Error in bit string"));
        return std::nullopt;
    }
    return data;
}

std::optional<std::uint32_t> ReadBitsToRead(TfrmJtagTest &window, const char *entryPoint)
{
    const std::optional<std::int64_t> value = FieldValue(*window.mskReadBits);
    if (!value) {
        window.Log(QStringLiteral("Bits to read conversion error"));
        return std::nullopt;
    }
    // A negative entry becomes a large unsigned number and is refused with the rest.
    const std::uint32_t bits = Low32(*value);
    if (!BitsToReadInRange(bits)) {
        window.Logf("%s: Nothing to read (must be in range %u..%u)", entryPoint, MinBitsToRead, MaxBitsToRead);
        return std::nullopt;
    }
    return bits;
}

void TfrmJtagTest::btnJTAG_WriteClick()
{
    const std::optional<WriteData> data = ReadWriteData(*this);
    if (!data)
        return;
    const ZEQ_STATUS status = JTAG_Write(SelectedHandle(), SelectedRegisterFlag(), static_cast<std::uint32_t>(data->bitCount),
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
    const std::optional<std::uint32_t> bits = ReadBitsToRead(*this, "JTAG_Read");
    if (!bits)
        return;
    // Sized for every bit asked for, whatever byte count the library reports.
    TByteArray buffer(BytesForBits(*bits), 0);
    std::uint32_t bytesRead = 0;
    const ZEQ_STATUS status = JTAG_Read(SelectedHandle(), SelectedRegisterFlag(), *bits, buffer.data(), &bytesRead,
                                        SelectedTapExitState());
    if (status != ZEQ_SUCCESS) {
        LogError("JTAG_Read", status);
        return;
    }
    std::string text;
    BytesToBitString(text, static_cast<std::int32_t>(*bits), buffer);
    LogWithBits("JTAG_Read: JTAG data read", text);
}

void TfrmJtagTest::btnJTAG_WriteReadClick()
{
    const std::optional<WriteData> data = ReadWriteData(*this);
    if (!data)
        return;
    TByteArray readBuffer(data->bytes.size(), 0);
    std::uint32_t bytesRead = 0;
    const ZEQ_STATUS status =
        JTAG_WriteRead(SelectedHandle(), SelectedRegisterFlag(), static_cast<std::uint32_t>(data->bitCount),
                       data->bytes.data(), data->byteCount(), readBuffer.data(), &bytesRead, SelectedTapExitState());
    if (status != ZEQ_SUCCESS) {
        LogError("JTAG_WriteRead", status);
        return;
    }
    LogWithWriteText("JTAG_WriteRead: JTAG data written");
    // As many bits as were written; the reported byte count is not used.
    std::string text;
    BytesToBitString(text, data->bitCount, readBuffer);
    LogWithBits("JTAG_WriteRead: JTAG data read", text);
}
