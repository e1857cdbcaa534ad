#pragma once

#include <cstdint>
#include <string_view>

// The symbolic name of a library status, or empty text for a code without one.
std::string_view StatusCodeName(std::uint32_t status);
