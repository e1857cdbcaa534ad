#include "FieldConversion.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace {

struct Case {
    std::string text;
    std::optional<std::int64_t> expected; // nullopt: conversion fails
};

constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

const Case kCases[] = {
    // The fields as they start, placeholders included.
    {"00", 0},
    {"00005", 5},
    {"000016", 16},
    {"000032", 32},
    {"0005", 5},
    {"0006", 6},
    // Typed over the first two positions of a six-position field.
    {"120000", 120000},
    // Blanks and signs in front.
    {"   12", 12},
    {" +0007", 7},
    {"-00001", -1},
    {"-0", 0},
    // Nothing may follow the digits, and blanks are not digits.
    {"", std::nullopt},
    {"      ", std::nullopt},
    {"12 ", std::nullopt},
    {"00-012", std::nullopt},
    {"1-2", std::nullopt},
    {"12+", std::nullopt},
    {"- 1", std::nullopt},
    {"+-1", std::nullopt},
    {"-", std::nullopt},
    {"\t1", std::nullopt},
    {"1.5", std::nullopt},
    {"12a", std::nullopt},
    {"00x1", std::nullopt},
    // Hexadecimal prefixes; the sign applies to either form.
    {"$FF", 255},
    {"$ff", 255},
    {"x1f", 31},
    {"X1F", 31},
    {"0x10", 16},
    {"0X10", 16},
    {"-$1", -1},
    {"  -0x7fffffffffffffff", -kMax},
    {"$", std::nullopt},
    {"0x", std::nullopt},
    {"$G", std::nullopt},
    {"0x1g", std::nullopt},
    {"$ 1", std::nullopt},
    // Sixteen hex digits wrap into the signed range; a seventeenth carries out.
    {"$FFFFFFFFFFFFFFFF", -1},
    {"$8000000000000000", kMin},
    {"-$8000000000000000", kMin},
    {"$0000000000000000001", 1},
    {"$10000000000000000", std::nullopt},
    // Decimal must stay within signed 64 bits.
    {"9223372036854775807", kMax},
    {"9223372036854775808", std::nullopt},
    {"-9223372036854775808", kMin},
    {"-9223372036854775809", std::nullopt},
    {"18446744073709551615", std::nullopt},
    {"18446744073709551616", std::nullopt},
    {"00000000000000000000000000042", 42},
};

class ConvertFieldTextTest : public ::testing::TestWithParam<Case> {};

TEST_P(ConvertFieldTextTest, Converts)
{
    const Case &c = GetParam();
    EXPECT_EQ(ConvertFieldText(c.text), c.expected) << '"' << c.text << '"';
}

INSTANTIATE_TEST_SUITE_P(Table, ConvertFieldTextTest, ::testing::ValuesIn(kCases));

TEST(Low32Test, MinusOneIsAllOnes)
{
    EXPECT_EQ(Low32(*ConvertFieldText("-00001")), 4294967295u);
    EXPECT_EQ(Low32(*ConvertFieldText("$123456789")), 0x23456789u);
}

} // namespace
