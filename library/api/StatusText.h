#pragma once

#include "ZeqVersion.h"

#include <cstdint>

namespace zeqlib {

// The project's version; JTAG_GetDllVersion's callers pass 10 bytes.
inline constexpr const char *LibraryVersion = ZEQ_VERSION_TEXT;
static_assert(sizeof ZEQ_VERSION_TEXT <= 10, "the version text must fit 9 characters and the zero");

// The English sentence for a named status, or null for a code without a name.
const char *StatusText(std::uint32_t status);

} // namespace zeqlib
