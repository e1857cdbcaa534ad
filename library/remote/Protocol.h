// The remote_bitbang byte stream, host to target: one byte per pin change,
// 'R' for a TDO sample (answered '0' or '1'), and a few control bytes. The
// target ignores every other byte.
#pragma once

#include <cstddef>

namespace zeqrbb {

inline constexpr char ReadTdo = 'R';
inline constexpr char Quit = 'Q';
inline constexpr char BlinkOn = 'B';
inline constexpr char BlinkOff = 'b';

// '0'..'7': the levels of TCK, TMS and TDI.
constexpr char PinsByte(bool tck, bool tms, bool tdi)
{
    return static_cast<char>('0' + (tck ? 4 : 0) + (tms ? 2 : 0) + (tdi ? 1 : 0));
}

// 'r'..'u': TRST and SRST, true meaning asserted.
constexpr char ResetByte(bool trst, bool srst)
{
    return static_cast<char>('r' + (trst ? 2 : 0) + (srst ? 1 : 0));
}

constexpr bool IsPinsByte(char c)
{
    return c >= '0' && c <= '7';
}
constexpr bool IsResetByte(char c)
{
    return c >= 'r' && c <= 'u';
}

// Answers to 'R'.
constexpr char TdoByte(bool tdo)
{
    return tdo ? '1' : '0';
}

// One TCK cycle as the host sends it: the falling edge with the new TMS and
// TDI levels, optionally a TDO sample, then the rising edge. The target
// samples TDO while TCK is low, so the sample is the bit this clock shifts
// out. Writes 2 or 3 bytes at out and returns how many.
inline std::size_t EncodeClock(char *out, bool tms, bool tdi, bool sampleTdo)
{
    out[0] = PinsByte(false, tms, tdi);
    if (sampleTdo) {
        out[1] = ReadTdo;
        out[2] = PinsByte(true, tms, tdi);
        return 3;
    }
    out[1] = PinsByte(true, tms, tdi);
    return 2;
}

} // namespace zeqrbb
