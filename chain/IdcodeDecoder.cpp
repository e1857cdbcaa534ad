#include "IdcodeDecoder.h"

namespace {

struct FieldLayout {
    IdcodeField Idcode::*field;
    int lowBit;
    int width;
};

// IEEE 1149.1 clause 12.1.1, most significant field first; bit 0 is the mark.
constexpr FieldLayout Layout[] = {
    {&Idcode::version, 28, 4},
    {&Idcode::partNumber, 12, 16},
    {&Idcode::manufacturer, 1, 11},
};

std::string BitText(std::uint32_t value, int width)
{
    std::string text(static_cast<std::size_t>(width), '0');
    for (int i = 0; i < width; ++i)
        if ((value >> (width - 1 - i)) & 1u)
            text[static_cast<std::size_t>(i)] = '1';
    return text;
}

} // namespace

Idcode DecodeIdcode(std::uint32_t word)
{
    Idcode id;
    id.valid = (word & 1u) != 0;
    for (const auto &[field, lowBit, width] : Layout) {
        IdcodeField &out = id.*field;
        out.value = static_cast<std::uint16_t>((word >> lowBit) & ((1u << width) - 1));
        out.bits = BitText(out.value, width);
        id.fullBits += out.bits + ' ';
    }
    id.fullBits += id.valid ? '1' : '0';
    return id;
}
