// A watch's history as a value change dump, the file GTKWave and PulseView
// open: one 1-bit wire per port in one scope, time in microseconds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zeqbscan {

struct VcdSample {
    std::uint64_t microseconds = 0; // since the watch began
    std::vector<bool> levels;       // one per signal
};

// The identifier of signal i: "!" to "~", then two characters and more.
std::string VcdIdentifier(std::size_t index);

// The whole file: the header, every signal's first level at the first
// sample's time, then only the changes. A port "D(3)" is the wire "D[3]".
std::string VcdText(const std::string &scope, const std::vector<std::string> &signals,
                    const std::vector<VcdSample> &samples);

} // namespace zeqbscan
