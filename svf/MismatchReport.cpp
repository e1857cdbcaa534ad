#include "MismatchReport.h"

#include <algorithm>

namespace zeqsvf {

namespace {

constexpr std::uint32_t Window = 64;
constexpr std::size_t ListedBits = 16;

bool Bit(const TByteArray &value, std::uint32_t k)
{
    return (value[k / 8] >> (k % 8)) & 1u;
}

// Bits high..low, the highest first.
std::string Row(const TByteArray &value, std::uint32_t high, std::uint32_t low)
{
    std::string row;
    for (std::uint32_t k = high + 1; k-- > low;)
        row.push_back(Bit(value, k) ? '1' : '0');
    return row;
}

} // namespace

std::string HexText(const TByteArray &value, std::uint32_t bits)
{
    static constexpr char Digits[] = "0123456789ABCDEF";
    const std::uint32_t digits = std::max<std::uint32_t>(1, (bits + 3) / 4);
    std::string text;
    text.reserve(digits);
    for (std::uint32_t d = digits; d-- > 0;) {
        unsigned nibble = 0;
        for (unsigned b = 0; b < 4; ++b) {
            const std::uint64_t k = std::uint64_t{d} * 4 + b;
            if (k < bits && Bit(value, static_cast<std::uint32_t>(k)))
                nibble |= 1u << b;
        }
        text.push_back(Digits[nibble]);
    }
    return text;
}

std::string MismatchText(const std::string &file, const Mismatch &mismatch)
{
    const std::vector<std::uint32_t> differ = DifferingBits(mismatch);
    std::string text = file + ":" + std::to_string(mismatch.line) + ": TDO mismatch in " +
                       std::string(CommandName(mismatch.command)) + " (" + std::to_string(mismatch.bits) + " bits)\n";
    std::uint32_t low = 0;
    std::uint32_t high = mismatch.bits - 1;
    if (mismatch.bits > Window) {
        low = std::min(differ.front() / Window * Window, mismatch.bits - Window);
        high = low + Window - 1;
        text += "  bits " + std::to_string(high) + ".." + std::to_string(low) + ":\n";
    }
    text += "  want " + Row(mismatch.want, high, low) + "\n";
    text += "  read " + Row(mismatch.read, high, low) + "\n";
    text += "  mask " + Row(mismatch.mask, high, low) + "\n";
    std::string marks = "       ";
    for (std::uint32_t k = high + 1; k-- > low;)
        marks.push_back(std::binary_search(differ.begin(), differ.end(), k) ? '^' : ' ');
    while (!marks.empty() && marks.back() == ' ')
        marks.pop_back();
    text += marks + "\n";
    text += "  " + std::to_string(differ.size()) + (differ.size() == 1 ? " bit differs: " : " bits differ: ");
    for (std::size_t i = 0; i < differ.size() && i < ListedBits; ++i)
        text += (i ? ", " : "") + std::to_string(differ[i]);
    if (differ.size() > ListedBits)
        text += ", ...";
    text += "\n";
    return text;
}

} // namespace zeqsvf
