// Reproducible scan data for the tests and benchmarks: the same size and seed
// give the same bytes on every run and platform.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

inline std::vector<std::uint8_t> RandomBytes(std::size_t size, std::uint32_t seed)
{
    std::mt19937 rng(seed);
    std::vector<std::uint8_t> bytes(size);
    for (auto &b : bytes)
        b = static_cast<std::uint8_t>(rng());
    return bytes;
}

inline std::vector<std::uint8_t> RandomBytes(std::size_t size)
{
    return RandomBytes(size, static_cast<std::uint32_t>(size));
}
