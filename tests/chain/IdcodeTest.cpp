#include "IdcodeDecoder.h"
#include "IdcodeRead.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

// Readable failures: gtest finds the printer by the argument type.
void PrintTo(const Idcode &d, std::ostream *os)
{
    *os << d.valid << " [" << d.fullBits << "] v" << d.version.value << " (" << d.version.bits << ") p"
        << d.partNumber.value << " (" << d.partNumber.bits << ") m" << d.manufacturer.value << " ("
        << d.manufacturer.bits << ")";
}

namespace {

struct DecodeCase {
    std::uint32_t word;
    Idcode expected;
};

const DecodeCase kDecodeCases[] = {
    {0x12345679,
     {true, "0001 0010001101000101 01100111100 1", {1, "0001"}, {0x2345, "0010001101000101"}, {0x33C, "01100111100"}}},
    {0x00000000,
     {false, "0000 0000000000000000 00000000000 0", {0, "0000"}, {0x0000, "0000000000000000"}, {0x000, "00000000000"}}},
    {0xFFFFFFFF,
     {true, "1111 1111111111111111 11111111111 1", {15, "1111"}, {0xFFFF, "1111111111111111"}, {0x7FF, "11111111111"}}},
    {0x000000FF,
     {true, "0000 0000000000000000 00001111111 1", {0, "0000"}, {0x0000, "0000000000000000"}, {0x07F, "00001111111"}}},
    {0x87654320,
     {false, "1000 0111011001010100 00110010000 0", {8, "1000"}, {0x7654, "0111011001010100"}, {0x190, "00110010000"}}},
};

class DecodeIdcodeTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeIdcodeTest, Decodes)
{
    EXPECT_EQ(DecodeIdcode(GetParam().word), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Table, DecodeIdcodeTest, ::testing::ValuesIn(kDecodeCases));

TEST(LittleEndianWordTest, FirstByteIsLeastSignificant)
{
    const std::uint8_t bytes[] = {0x79, 0x56, 0x34, 0x12};
    EXPECT_EQ(LittleEndianWord(bytes), 0x12345679u);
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
