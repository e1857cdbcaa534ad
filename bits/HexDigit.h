// One hexadecimal digit's value, for the readers of hex scan values.
#pragma once

// 0..15, or -1 for anything that is no hex digit.
constexpr int HexDigit(int c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}
