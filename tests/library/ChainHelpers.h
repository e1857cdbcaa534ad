#pragma once

#include "sim/Chain.h"

#include <cstdint>
#include <ostream>

namespace zeqsim {

// Test output shows a bit string as its bits, last bit leftmost.
inline void PrintTo(const BitVector &bits, std::ostream *out)
{
    for (std::size_t i = bits.size(); i-- > 0;)
        *out << (bits.get(i) ? '1' : '0');
}

} // namespace zeqsim

namespace zeqtest {

inline zeqsim::DeviceSpec idDevice(std::size_t irLength, std::uint32_t idcode, std::uint64_t opcode)
{
    zeqsim::DeviceSpec setup;
    setup.irLength = irLength;
    setup.idcode = idcode;
    setup.idcodeOpcode = opcode;
    return setup;
}

inline zeqsim::DeviceSpec bypassDevice(std::size_t irLength, std::uint64_t irCapture = 1)
{
    zeqsim::DeviceSpec setup;
    setup.irLength = irLength;
    setup.irCapture = irCapture;
    return setup;
}

inline void append(zeqsim::BitVector &bits, std::uint64_t value, std::size_t count)
{
    bits.append(zeqsim::BitVector::fromUint(value, count));
}

// One scan as the adapter makes it: walk to Shift-IR or Shift-DR, shift with
// TMS high on the last bit, walk to the exit state.
inline zeqsim::BitVector scan(zeqsim::Chain &chain, bool ir, const zeqsim::BitVector &tdi, zeqsim::TapState exit)
{
    chain.moveTo(ir ? zeqsim::TapState::ShiftIr : zeqsim::TapState::ShiftDr);
    zeqsim::BitVector tdo = chain.shift(tdi, true);
    chain.moveTo(exit);
    return tdo;
}

} // namespace zeqtest
