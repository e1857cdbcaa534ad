/*
 * Packs bits into 64-bit words and moves them up to 64 at a time, shifting where a run crosses a
 * word border. append() reads runs with word() and writes them with appendBits(), and slice()
 * builds on it. Bits past the size must stay zero, because appendBits() ORs into the last word; it
 * masks its input, while resize() and fromBytes() finish with trimTail().
 */
#include "sim/BitVector.h"

#include <algorithm>
#include <bit>

namespace zeqsim {

namespace {

constexpr std::uint64_t lowMask(std::size_t count)
{
    // Shifting by 64 is undefined, so a full word is a separate case; lowMask(3) is 7.
    return count >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << count) - 1;
}

} // namespace

BitVector::BitVector(std::size_t size, bool value)
{
    resize(size, value);
}

BitVector BitVector::fromUint(std::uint64_t value, std::size_t size)
{
    BitVector v;
    v.reserve(size);
    // At most 64 bits come from value; size 100 gets 36 zeros after them from resize.
    v.appendBits(value, std::min<std::size_t>(size, 64));
    v.resize(size);
    return v;
}

BitVector BitVector::fromBytes(const std::uint8_t *bytes, std::size_t size)
{
    BitVector v(size);
    for (std::size_t i = 0; i < v.byteSize(); ++i)
        v.words_[i / 8] |= std::uint64_t{bytes[i]} << (8 * (i % 8));
    v.trimTail();
    return v;
}

void BitVector::set(std::size_t pos, bool value)
{
    const std::uint64_t bit = std::uint64_t{1} << (pos % 64);
    if (value)
        words_[pos / 64] |= bit;
    else
        words_[pos / 64] &= ~bit;
}

std::uint64_t BitVector::word(std::size_t pos, std::size_t count) const
{
    if (pos >= size_ || count == 0)
        return 0;
    const std::size_t index = pos / 64;
    const std::size_t shift = pos % 64;
    std::uint64_t value = words_[index] >> shift;
    // With pos 60 and count 8, four bits come from each word. A shift of 0 must skip this, as it
    // would shift by 64.
    if (shift != 0 && index + 1 < words_.size())
        value |= words_[index + 1] << (64 - shift);
    return value & lowMask(count);
}

void BitVector::toBytes(std::uint8_t *bytes) const
{
    for (std::size_t i = 0; i < byteSize(); ++i)
        bytes[i] = static_cast<std::uint8_t>(words_[i / 8] >> (8 * (i % 8)));
}

void BitVector::resize(std::size_t size, bool value)
{
    const std::size_t old = size_;
    // words_.resize fills only added words, so the rest of the old last word is set here.
    if (size > old && value && old % 64 != 0)
        words_.back() |= ~lowMask(old % 64);
    words_.resize((size + 63) / 64, value ? ~std::uint64_t{0} : 0);
    size_ = size;
    trimTail();
}

void BitVector::pushBack(bool value)
{
    appendBits(value ? 1 : 0, 1);
}

void BitVector::appendBits(std::uint64_t bits, std::size_t count)
{
    if (count == 0)
        return;
    bits &= lowMask(count);
    const std::size_t shift = size_ % 64;
    if (shift == 0)
        words_.push_back(bits);
    else {
        words_.back() |= bits << shift;
        if (shift + count > 64)
            words_.push_back(bits >> (64 - shift));
    }
    size_ += count;
}

void BitVector::append(const BitVector &src, std::size_t srcPos, std::size_t count)
{
    reserve(size_ + count);
    for (std::size_t done = 0; done < count; done += 64) {
        const std::size_t n = std::min<std::size_t>(64, count - done);
        appendBits(src.word(srcPos + done, n), n);
    }
}

BitVector BitVector::slice(std::size_t pos, std::size_t count) const
{
    BitVector v;
    v.append(*this, pos, count);
    return v;
}

std::size_t BitVector::significantBits() const
{
    // A top word of 5 has 61 leading zeros, giving 3 bits; all zeros give 0.
    for (std::size_t i = words_.size(); i-- > 0;)
        if (words_[i] != 0)
            return i * 64 + 64 - static_cast<std::size_t>(std::countl_zero(words_[i]));
    return 0;
}

void BitVector::trimTail()
{
    if (size_ % 64 != 0)
        words_.back() &= lowMask(size_ % 64);
}

} // namespace zeqsim
