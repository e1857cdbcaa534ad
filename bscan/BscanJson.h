// A sample as JSON, the same for `zeqjtag bscan sample --json` and Python:
// each port that has a level, with its direction, pins and value.
#pragma once

#include "BoundaryRegister.h"

#include <nlohmann/json.hpp>

#include <vector>

namespace zeqbscan {

nlohmann::ordered_json PortsJson(const std::vector<PortReading> &readings);

} // namespace zeqbscan
