#include "BitStringCodec.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <span>
#include <string>

namespace {

struct ParseCase {
    std::string text;
    bool ok;
    std::uint32_t bitCount;
    TByteArray bytes;
};

const ParseCase kParseCases[] = {
    {"00110", true, 5, {0x06}},
    {"1100 1010 0101", true, 12, {0xA5, 0x0C}},
    {"111111111", true, 9, {0xFF, 0x01}},
    {"0 1 1", true, 3, {0x03}},
    {"  011   ", true, 3, {0x03}},
    {"10000000 00000001", true, 16, {0x01, 0x80}},
    {"11111111", true, 8, {0xFF}},
    {"0", true, 1, {0x00}},
    {"", false, 0, {}},
    {"    ", false, 0, {}},
    {"01x1", false, 0, {}},
    {"1\t0", false, 0, {}},
    {"2", false, 0, {}},
    {"x          1111", false, 0, {}}, // far left of valid bits
    {"1111 0000\n", false, 0, {}},
};

class BitStringToBytesTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(BitStringToBytesTest, Parses)
{
    const ParseCase &c = GetParam();
    // Outputs hold stale values: both must be reset.
    std::uint32_t bitCount = 99;
    TByteArray buffer{0xAA, 0xBB, 0xCC};
    EXPECT_EQ(BitStringToBytes(c.text, bitCount, buffer), c.ok) << '"' << c.text << '"';
    EXPECT_EQ(bitCount, c.bitCount);
    EXPECT_EQ(buffer, c.bytes);
}

INSTANTIATE_TEST_SUITE_P(Table, BitStringToBytesTest, ::testing::ValuesIn(kParseCases));

struct FormatCase {
    TByteArray bytes;
    std::uint32_t bitCount;
    bool ok;
    std::string text;
    TByteArray bytesAfter; // the caller's buffer after the call
};

const FormatCase kFormatCases[] = {
    {{0x06}, 5, true, "00110", {0x00}},
    {{0xA5, 0x0C}, 12, true, "1100 10100101", {0x00, 0x00}},
    {{0xFF, 0x01}, 9, true, "1 11111111", {0x00, 0x00}},
    {{0x03}, 3, true, "011", {0x00}},
    {{0x01, 0x80}, 16, true, "10000000 00000001", {0x00, 0x00}},
    {{0x78, 0x56, 0x34, 0x12}, 32, true, "00010010 00110100 01010110 01111000", {0, 0, 0, 0}},
    {{0xFF}, 8, true, "11111111", {0x00}},
    // A partly read byte is shifted by the bits read; later bytes are untouched.
    {{0xFF}, 3, true, "111", {0x1F}},
    {{0xFF, 0xFF, 0x77}, 12, true, "1111 11111111", {0x00, 0x0F, 0x77}},
    {{0xFF, 0xAB}, 8, true, "11111111", {0x00, 0xAB}},
    // Nothing to render from a non-empty buffer.
    {{0xFF}, 0, true, "", {0xFF}},
    // Refusals leave the buffer as it was.
    {{0xFF}, 9, false, "", {0xFF}},
    {{0xFF}, 0xFFFFFFFFu, false, "", {0xFF}},
    {{}, 0, false, "", {}},
    {{}, 1, false, "", {}},
};

class BytesToBitStringTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(BytesToBitStringTest, Formats)
{
    const FormatCase &c = GetParam();
    TByteArray buffer = c.bytes;
    std::string text = "stale";
    EXPECT_EQ(BytesToBitString(text, c.bitCount, buffer), c.ok);
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(buffer, c.bytesAfter);
}

// The same table rendered in place into a UTF-16 text, as the console's log
// line is built: the characters around the text stay as they were, and a
// text of any other length is refused.
TEST_P(BytesToBitStringTest, RendersInPlace)
{
    const FormatCase &c = GetParam();
    const std::size_t length = BitStringLength(c.bitCount);
    if (c.ok) {
        ASSERT_EQ(length, c.text.size());
    }
    if (length > 1000)
        return; // the refused 0xFFFFFFFF bits: no text that long is made
    for (const std::size_t given : {length + 1, length - (length > 0)}) {
        if (given == length)
            continue;
        std::u16string wrong(given, u'x');
        TByteArray untouched = c.bytes;
        EXPECT_FALSE(RenderBitString(wrong, c.bitCount, untouched));
        EXPECT_EQ(untouched, c.bytes);
    }
    std::u16string line = u"(" + std::u16string(length, u'x') + u")";
    TByteArray buffer = c.bytes;
    EXPECT_EQ(RenderBitString(std::span(line).subspan(1, length), c.bitCount, buffer), c.ok);
    const std::u16string expected = c.ok ? std::u16string(c.text.begin(), c.text.end()) : std::u16string(length, u'x');
    EXPECT_EQ(line, u"(" + expected + u")");
    EXPECT_EQ(buffer, c.bytesAfter);
}

INSTANTIATE_TEST_SUITE_P(Table, BytesToBitStringTest, ::testing::ValuesIn(kFormatCases));

std::string StripBlanks(const std::string &text)
{
    std::string bits;
    for (char c : text)
        if (c != ' ')
            bits += c;
    return bits;
}

// Random texts with random blanks come back as the same bits, grouped in
// eights from the right.
TEST(BitStringCodecProperty, TextRoundTrips)
{
    std::mt19937 rng(20240611);
    for (int round = 0; round < 500; ++round) {
        const int bits = std::uniform_int_distribution<int>(1, 300)(rng);
        std::string text, plain;
        for (int i = 0; i < bits; ++i) {
            while (std::uniform_int_distribution<int>(0, 5)(rng) == 0)
                text += ' ';
            const char c = std::uniform_int_distribution<int>(0, 1)(rng) ? '1' : '0';
            text += c;
            plain += c;
        }
        std::string grouped;
        for (int i = 0; i < bits; ++i) {
            if (i != 0 && (bits - i) % 8 == 0)
                grouped += ' ';
            grouped += plain[static_cast<std::size_t>(i)];
        }

        std::uint32_t count = 0;
        TByteArray buffer;
        ASSERT_TRUE(BitStringToBytes(text, count, buffer)) << text;
        ASSERT_EQ(count, bits);
        ASSERT_EQ(buffer.size(), static_cast<std::size_t>((bits + 7) / 8));
        std::string back;
        ASSERT_TRUE(BytesToBitString(back, count, buffer));
        EXPECT_EQ(back, grouped) << text;
    }
}

// Random buffers rendered and parsed again give the same first N bits, and
// the unused high bits of the last byte are zero.
TEST(BitStringCodecProperty, BytesRoundTrip)
{
    std::mt19937 rng(4402);
    for (int round = 0; round < 500; ++round) {
        const std::size_t size = std::uniform_int_distribution<std::size_t>(1, 40)(rng);
        TByteArray original(size);
        for (auto &b : original)
            b = static_cast<std::uint8_t>(std::uniform_int_distribution<int>(0, 255)(rng));
        const int n = std::uniform_int_distribution<int>(1, static_cast<int>(8 * size))(rng);

        TByteArray expected(original.begin(), original.begin() + (n + 7) / 8);
        if (n % 8 != 0)
            expected.back() = static_cast<std::uint8_t>(expected.back() & ((1u << (n % 8)) - 1));

        TByteArray consumed = original;
        std::string text;
        ASSERT_TRUE(BytesToBitString(text, n, consumed));
        ASSERT_EQ(StripBlanks(text).size(), static_cast<std::size_t>(n));
        std::uint32_t count = 0;
        TByteArray parsed;
        ASSERT_TRUE(BitStringToBytes(text, count, parsed));
        EXPECT_EQ(count, n);
        EXPECT_EQ(parsed, expected);
    }
}

} // namespace
