// A play's outcome as JSON, the same for the command line's --json and for
// Python: counts, time, whether it stopped, and every mismatch with its
// line, statement, length and want, read and mask as hex.
#pragma once

#include "SvfPlayer.h"

#include <nlohmann/json.hpp>

namespace zeqsvf {

nlohmann::ordered_json MismatchJson(const Mismatch &mismatch);
// statements, scans, bits, checks, seconds, stopped, mismatches.
nlohmann::ordered_json SummaryJson(const PlaySummary &summary);

} // namespace zeqsvf
