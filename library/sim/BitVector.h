#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zeqsim {

// A growable string of bits, bit 0 first, packed 64 to a word. Bits beyond
// size() in the last word are always zero, so equality is word equality.
class BitVector {
public:
    BitVector() = default;
    explicit BitVector(std::size_t size, bool value = false);

    static BitVector fromUint(std::uint64_t value, std::size_t size);
    // Bit k of the result is bit k % 8 of bytes[k / 8].
    static BitVector fromBytes(const std::uint8_t *bytes, std::size_t size);

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    // The bytes the bits fill, as the contract counts them for a scan.
    std::size_t byteSize() const { return (size_ + 7) / 8; }

    bool get(std::size_t pos) const { return (words_[pos / 64] >> (pos % 64)) & 1u; }
    void set(std::size_t pos, bool value);

    // Up to 64 bits starting at pos, as a number; bits past the end read 0.
    std::uint64_t word(std::size_t pos, std::size_t count = 64) const;
    std::uint64_t toUint64() const { return word(0); }
    // Writes exactly byteSize() bytes, unused high bits of the last zero.
    void toBytes(std::uint8_t *bytes) const;

    void resize(std::size_t size, bool value = false);
    void reserve(std::size_t size) { words_.reserve((size + 63) / 64); }
    void clear() { resize(0); }
    void pushBack(bool value);
    // Appends count bits of src starting at srcPos.
    void append(const BitVector &src, std::size_t srcPos, std::size_t count);
    void append(const BitVector &src) { append(src, 0, src.size()); }
    BitVector slice(std::size_t pos, std::size_t count) const;

    // The highest set bit plus one: how many bits the value needs.
    std::size_t significantBits() const;

    friend bool operator==(const BitVector &, const BitVector &) = default;

private:
    void appendBits(std::uint64_t bits, std::size_t count);
    void trimTail();

    std::vector<std::uint64_t> words_;
    std::size_t size_ = 0;
};

} // namespace zeqsim
