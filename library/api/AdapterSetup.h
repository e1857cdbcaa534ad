// Setting up the adapters from within the process, for programs that link the
// entry points in rather than load libzeqjtag.so (the configuration fuzzer).
// The shared library does not export it: its users name a configuration file.
#pragma once

#include "config/SimConfig.h"

#include <vector>

namespace zeqlib {

// From now on the entry points serve these adapters, as if a configuration
// naming them had just been read: the adapters served before, with their
// handles and command sequences, are gone.
void ServeAdapters(std::vector<zeqsim::AdapterSpec> adapters);

} // namespace zeqlib
