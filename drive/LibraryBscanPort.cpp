/*
 * Carries one boundary-scan shift to the library, into the instruction or data registers, and
 * hands back the bits read.
 */
#include "LibraryBscanPort.h"

#include "LibraryCall.h"

TByteArray LibraryBscanPort::scan(bool instructionRegister, const TByteArray &bits, std::uint32_t count)
{
    TByteArray tdi = bits;
    // Pads short input with zero bits and cuts excess bytes to what count needs.
    tdi.resize(ZEQ_BytesForBits(count), 0);
    TByteArray read(tdi.size(), 0);
    std::uint32_t bytesRead = 0;
    Check("JTAG_WriteRead",
          JTAG_WriteRead(handle_, instructionRegister ? ZEQ_TRUE : ZEQ_FALSE, count, tdi.data(),
                         static_cast<std::uint32_t>(tdi.size()), read.data(), &bytesRead, ZEQ_TAP_RUN_TEST_IDLE));
    return read;
}
