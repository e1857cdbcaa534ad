#pragma once

#include <cstdint>

namespace zeqlib {

inline constexpr const char *LibraryVersion = "1.0.0";

// The English sentence for a named status, or null for a code without a name.
const char *StatusText(std::uint32_t status);

} // namespace zeqlib
