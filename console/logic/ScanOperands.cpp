/*
 * Turns the panel's raw entries into checked operands; either reader returns early with a log line
 * on bad input, so test the result before dereferencing it.
 */
#include "ScanOperands.h"

#include "FieldConversion.h"

Operand<WriteData> ReadWriteData(std::u16string_view text)
{
    WriteData data;
    if (!BitStringToBytes(text, data.bitCount, data.bytes))
        return Operand<WriteData>::Refused("Error in bit string");
    return data;
}

Operand<std::uint32_t> ReadBitsToRead(std::optional<std::int64_t> fieldValue, const char *entryPoint)
{
    if (!fieldValue)
        return Operand<std::uint32_t>::Refused("Bits to read conversion error");
    // A negative entry becomes a large unsigned number and is refused with the rest.
    const std::uint32_t bits = Low32(*fieldValue);
    // The range is tested on the 32-bit value that is returned, not on the wider field value.
    if (!BitsToReadInRange(bits))
        return Operand<std::uint32_t>::Refused(std::string(entryPoint) + ": Nothing to read (must be in range " +
                                               std::to_string(MinBitsToRead) + ".." + std::to_string(MaxBitsToRead) +
                                               ")");
    return bits;
}
