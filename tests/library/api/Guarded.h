// A buffer with guard bytes behind it: a call may write `size` bytes and not
// one more. Everything starts filled with a pattern, so that untouched bytes
// can be told from written ones.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

class Guarded {
public:
    static constexpr std::uint8_t Pattern = 0xA5;
    static constexpr std::size_t GuardBytes = 32;

    explicit Guarded(std::size_t size) : size_(size), bytes_(size + GuardBytes, Pattern) {}

    std::uint8_t *data() { return bytes_.data(); }
    char *text() { return reinterpret_cast<char *>(bytes_.data()); }
    std::size_t size() const { return size_; }
    std::uint8_t operator[](std::size_t i) const { return bytes_[i]; }

    // Nothing written from byte `from` on, guard bytes included.
    bool untouchedFrom(std::size_t from) const
    {
        return std::all_of(bytes_.begin() + static_cast<std::ptrdiff_t>(from), bytes_.end(),
                           [](std::uint8_t b) { return b == Pattern; });
    }
    bool untouched() const { return untouchedFrom(0); }
    bool guardIntact() const { return untouchedFrom(size_); }
    std::vector<std::uint8_t> first(std::size_t count) const
    {
        return {bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(count)};
    }

private:
    std::size_t size_;
    std::vector<std::uint8_t> bytes_;
};
