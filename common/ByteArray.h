// A scan buffer: scan bit k sits in byte k / 8 at bit k % 8. Shared by the
// console's bit-text codec and the chain logic, which build and walk such
// buffers without depending on each other.
#pragma once

#include <cstdint>
#include <vector>

using TByteArray = std::vector<std::uint8_t>;
