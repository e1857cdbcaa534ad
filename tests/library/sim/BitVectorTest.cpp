// The bit string under the chain model, against a plain vector of bools.

#include "ChainHelpers.h"
#include "sim/BitVector.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

using zeqsim::BitVector;

namespace {

std::vector<bool> plain(const BitVector &v)
{
    std::vector<bool> bits;
    for (std::size_t i = 0; i < v.size(); ++i)
        bits.push_back(v.get(i));
    return bits;
}

TEST(BitVector, UnalignedAppendsSlicesAndResizesMatchAPlainVector)
{
    std::mt19937 random(64);
    BitVector v;
    std::vector<bool> reference;
    for (int round = 0; round < 300; ++round) {
        const std::size_t length = random() % 200;
        BitVector src;
        std::vector<bool> srcBits;
        for (std::size_t i = 0; i < length; ++i) {
            const bool bit = random() % 2;
            src.pushBack(bit);
            srcBits.push_back(bit);
        }
        const std::size_t from = length ? random() % length : 0;
        const std::size_t count = length - from;
        v.append(src, from, count);
        reference.insert(reference.end(), srcBits.begin() + static_cast<long>(from), srcBits.end());
        if (random() % 7 == 0) {
            const std::size_t size = random() % (reference.size() + 100);
            const bool fill = random() % 2;
            v.resize(size, fill);
            reference.resize(size, fill);
        }
        ASSERT_EQ(plain(v), reference);
        const std::size_t pos = reference.empty() ? 0 : random() % reference.size();
        const std::size_t n = (reference.size() - pos) / 2;
        ASSERT_EQ(plain(v.slice(pos, n)), std::vector<bool>(reference.begin() + static_cast<long>(pos),
                                                            reference.begin() + static_cast<long>(pos + n)));
    }
}

TEST(BitVector, BytesLeastSignificantBitFirstAndHighBitsZero)
{
    const std::uint8_t bytes[] = {0x79, 0xFF, 0x03};
    const BitVector v = BitVector::fromBytes(bytes, 20);
    EXPECT_EQ(v.toUint64(), 0x3FF79u);
    EXPECT_EQ(v, BitVector::fromUint(0x3FF79, 20));
    std::uint8_t out[4] = {0, 0, 0, 0xEE};
    BitVector::fromUint(0xFFFFFFFF, 20).toBytes(out);
    EXPECT_EQ(out[2], 0x0F);
    EXPECT_EQ(out[3], 0xEE);
    EXPECT_EQ(BitVector::fromUint(0x100, 64).significantBits(), 9u);
    EXPECT_EQ(BitVector(300).significantBits(), 0u);
}

} // namespace
