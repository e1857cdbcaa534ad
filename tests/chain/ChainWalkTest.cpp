#include "ChainWalk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {

// The five lines of device 0x12345679 numbered `number`.
std::vector<std::string> DeviceLines(int number)
{
    char head[32];
    std::snprintf(head, sizeof head, "  Device %2.2d:", number);
    return {head, "    IDCODE returned: $12345679 == %0001 0010001101000101 01100111100 1",
            "      Manufacturer : $     33C == %                      01100111100",
            "      Part number  : $ 2345    == %     0010001101000101", "      Version      : $1        == %0001"};
}

std::string BypassLine(int number)
{
    char line[80];
    std::snprintf(line, sizeof line, "  Device %2.2d has no identification (bypass detected)", number);
    return line;
}

std::vector<std::string> Concat(std::vector<std::vector<std::string>> parts)
{
    std::vector<std::string> all;
    for (auto &p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// A 68-byte read buffer beginning with `head`, zeros after it.
TByteArray Received(const TByteArray &head, std::size_t size = ChainScanBytes)
{
    TByteArray bytes(size, 0);
    std::copy(head.begin(), head.end(), bytes.begin());
    return bytes;
}

TByteArray Words(std::uint32_t word, int count, bool marker)
{
    TByteArray bytes;
    for (int i = 0; i < count; ++i)
        for (int b = 0; b < 4; ++b)
            bytes.push_back(static_cast<std::uint8_t>(word >> (8 * b)));
    if (marker)
        bytes.push_back(0xFF);
    return bytes;
}

// `zeros` zero bytes, then `next`.
TByteArray ZerosThen(std::size_t zeros, std::uint8_t next)
{
    TByteArray bytes(zeros, 0x00);
    bytes.push_back(next);
    return bytes;
}

struct WalkCase {
    const char *name;
    TByteArray received;
    std::uint32_t count;
    bool found;
    std::size_t lineCount;
    std::vector<std::pair<std::size_t, std::string>> spotLines; // index, exact text
    std::vector<std::string> lines;                             // all lines, when given
};

std::vector<WalkCase> Cases()
{
    const TByteArray ones(ChainScanBytes, 0xFF);
    TByteArray seventeenThenMarker = Words(0x12345679, 17, false);
    seventeenThenMarker.insert(seventeenThenMarker.end(), {0xFF, 0, 0, 0});

    return {
        {"OneDevice", Received({0x79, 0x56, 0x34, 0x12, 0xFF}), 68, true, 5, {}, DeviceLines(1)},
        {"BypassThenDevice",
         Received({0xF2, 0xAC, 0x68, 0x24, 0xFE, 0x01}),
         68,
         true,
         6,
         {},
         Concat({{BypassLine(1)}, DeviceLines(2)})},
        {"DeviceThenBypass",
         Received({0x79, 0x56, 0x34, 0x12, 0xFE, 0x01}),
         68,
         true,
         6,
         {},
         Concat({DeviceLines(1), {BypassLine(2)}})},
        // Data line low: 545 bypass bits, then the count passes 544.
        {"DataLineLow", Received({}), 68, false, 545, {{544, BypassLine(545)}}, {}},
        // Data line high: seventeen words, then no four bytes remain.
        {"DataLineHigh", ones, 68, false, 85, {{80, "  Device 17:"}}, {}},
        {"SixteenDevices", Received(Words(0x12345679, 16, true)), 68, true, 80, {{75, "  Device 16:"}}, {}},
        {"SeventeenDevices", Received(Words(0x12345679, 17, false)), 68, false, 85, {}, {}},
        {"Bypass120",
         Received(ZerosThen(15, 0xFF)),
         68,
         true,
         120,
         {{0, BypassLine(1)},
          {98, "  Device 99 has no identification (bypass detected)"},
          {99, "  Device 100 has no identification (bypass detected)"},
          {119, BypassLine(120)}},
         {}},
        {"Bypass536", Received(ZerosThen(67, 0xFF)), 68, true, 536, {{535, BypassLine(536)}}, {}},
        {"CountOfThree", Received({0x79, 0x56, 0x34, 0x12, 0xFF}), 3, false, 0, {}, {}},
        {"CountOfZero", Received({0x79, 0x56, 0x34, 0x12, 0xFF}), 0, false, 0, {}, {}},
        // Only 68 bytes are ever walked, whatever the count says.
        {"CountAbove68", Received(seventeenThenMarker, 72), 1000, false, 85, {}, {}},
        // The count is capped at the buffer's size.
        {"ShortBuffer", TByteArray{0x79, 0x56, 0x34, 0x12, 0xFF, 0, 0, 0}, 68, true, 5, {}, DeviceLines(1)},
        {"ShortBufferNoRoomForMarker", TByteArray{0x79, 0x56, 0x34, 0x12, 0xFF, 0}, 68, false, 5, {}, {}},
        // Bytes past the count never enter a bit drop.
        {"BitsPastCountIgnored", Received(ZerosThen(8, 0xFF)), 8, false, 65, {}, {}},
    };
}

class WalkChainTest : public ::testing::TestWithParam<WalkCase> {};

TEST_P(WalkChainTest, Walks)
{
    const WalkCase &c = GetParam();
    const ChainWalkResult result = WalkChain(c.received, c.count);
    EXPECT_EQ(result.endOfChainFound, c.found);
    ASSERT_EQ(result.lines.size(), c.lineCount);
    if (!c.lines.empty()) {
        EXPECT_EQ(result.lines, c.lines);
    }
    for (const auto &[index, text] : c.spotLines)
        EXPECT_EQ(result.lines[index], text) << "line " << index;
}

INSTANTIATE_TEST_SUITE_P(Table, WalkChainTest, ::testing::ValuesIn(Cases()),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(ChainScanPatternTest, EightOnesThenZeros)
{
    const TByteArray pattern = ChainScanPattern();
    ASSERT_EQ(pattern.size(), 68u);
    EXPECT_EQ(pattern[0], 0xFF);
    for (std::size_t i = 1; i < pattern.size(); ++i)
        ASSERT_EQ(pattern[i], 0x00) << i;
}

} // namespace
