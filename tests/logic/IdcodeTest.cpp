#include "IdcodeDecoder.h"
#include "IdcodeRead.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

struct Decoded {
    bool valid = false;
    std::string fullBits;
    std::uint16_t manufacturer = 0;
    std::string manufacturerBits;
    std::uint16_t partNumber = 0;
    std::string partNumberBits;
    std::uint8_t version = 0;
    std::string versionBits;

    bool operator==(const Decoded &) const = default;
};

void PrintTo(const Decoded &d, std::ostream *os)
{
    *os << d.valid << " [" << d.fullBits << "] v" << int(d.version) << " (" << d.versionBits << ") p"
        << d.partNumber << " (" << d.partNumberBits << ") m" << d.manufacturer << " (" << d.manufacturerBits << ")";
}

void DecodeInto(std::uint32_t word, Decoded &d)
{
    d.valid = DecodeIdcode(word, d.fullBits, d.manufacturer, d.manufacturerBits, d.partNumber, d.partNumberBits,
                           d.version, d.versionBits);
}

struct DecodeCase {
    std::uint32_t word;
    Decoded expected;
};

const DecodeCase kDecodeCases[] = {
    {0x12345679,
     {true, "0001 0010001101000101 01100111100 1", 0x33C, "01100111100", 0x2345, "0010001101000101", 1, "0001"}},
    {0x00000000,
     {false, "0000 0000000000000000 00000000000 0", 0x000, "00000000000", 0x0000, "0000000000000000", 0, "0000"}},
    {0xFFFFFFFF,
     {true, "1111 1111111111111111 11111111111 1", 0x7FF, "11111111111", 0xFFFF, "1111111111111111", 15, "1111"}},
    {0x000000FF,
     {true, "0000 0000000000000000 00001111111 1", 0x07F, "00001111111", 0x0000, "0000000000000000", 0, "0000"}},
    {0x87654320,
     {false, "1000 0111011001010100 00110010000 0", 0x190, "00110010000", 0x7654, "0111011001010100", 8, "1000"}},
};

class DecodeIdcodeTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeIdcodeTest, Decodes)
{
    Decoded d;
    DecodeInto(GetParam().word, d);
    EXPECT_EQ(d, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Table, DecodeIdcodeTest, ::testing::ValuesIn(kDecodeCases));

// The walk reuses one set of outputs for many words: nothing may carry over.
TEST(DecodeIdcodeTest, SecondCallLeavesNoTraceOfTheFirst)
{
    Decoded d;
    DecodeInto(0xFFFFFFFF, d);
    DecodeInto(0x87654320, d);
    EXPECT_EQ(d, kDecodeCases[4].expected);
    DecodeInto(0x12345679, d);
    EXPECT_EQ(d, kDecodeCases[0].expected);
}

struct InstructionCase {
    std::uint32_t irLength;
    std::uint32_t bitCode;
    TByteArray expected;
};

const InstructionCase kInstructionCases[] = {
    {5, 6, {0x06}},
    {2, 0xFFFF, {0xFF}},
    {8, 510, {0xFE}},
    {9, 510, {0xFE, 0x01}},
    {10, 510, {0xFE, 0x01}},
    {16, 510, {0xFE, 0x01}},
    // Bits 15..8 are sent for long registers too.
    {17, 510, {0xFE, 0x01, 0x00}},
    {18, 510, {0xFE, 0x01, 0x00}},
    {24, 0x12345678, {0x78, 0x56, 0x00}},
    {0, 6, {}},
};

class BuildIdcodeInstructionTest : public ::testing::TestWithParam<InstructionCase> {};

TEST_P(BuildIdcodeInstructionTest, Builds)
{
    const InstructionCase &c = GetParam();
    EXPECT_EQ(BuildIdcodeInstruction(c.irLength, c.bitCode), c.expected) << "length " << c.irLength;
}

INSTANTIATE_TEST_SUITE_P(Table, BuildIdcodeInstructionTest, ::testing::ValuesIn(kInstructionCases));

TEST(BuildIdcodeInstructionTest, LongestFieldValue)
{
    const TByteArray data = BuildIdcodeInstruction(9999, 0x0306);
    ASSERT_EQ(data.size(), 1250u);
    EXPECT_EQ(data[0], 0x06);
    EXPECT_EQ(data[1], 0x03);
    for (std::size_t i = 2; i < data.size(); ++i)
        ASSERT_EQ(data[i], 0) << i;
}

struct ReportCase {
    std::uint32_t word;
    std::vector<std::string> lines;
};

const ReportCase kReportCases[] = {
    {0x12345679,
     {"IDCODE returned: $12345679 (0001 0010001101000101 01100111100 1)", "  Manufacturer: $33C (01100111100)",
      "  Part number : $2345 (0010001101000101)", "  Version     : $1 (0001)"}},
    {0x00000000, {"No valid IDCODE was returned: $00000000"}},
    {0x87654320, {"No valid IDCODE was returned: $87654320"}},
    {0xFFFFFFFF,
     {"IDCODE returned: $FFFFFFFF (1111 1111111111111111 11111111111 1)", "  Manufacturer: $7FF (11111111111)",
      "  Part number : $FFFF (1111111111111111)", "  Version     : $F (1111)"}},
    {0x0000A003,
     {"IDCODE returned: $0000A003 (0000 0000000000001010 00000000001 1)", "  Manufacturer: $001 (00000000001)",
      "  Part number : $000A (0000000000001010)", "  Version     : $0 (0000)"}},
};

class IdcodeReportLinesTest : public ::testing::TestWithParam<ReportCase> {};

TEST_P(IdcodeReportLinesTest, Reports)
{
    EXPECT_EQ(IdcodeReportLines(GetParam().word), GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(Table, IdcodeReportLinesTest, ::testing::ValuesIn(kReportCases));

} // namespace
