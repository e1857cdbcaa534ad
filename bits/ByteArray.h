// A scan buffer: scan bit k sits in byte k / 8 at bit k % 8. The bit-text
// notation, the chain logic and every program build and walk such buffers.
#pragma once

#include <cstdint>
#include <vector>

using TByteArray = std::vector<std::uint8_t>;
