// The chain's instruction-register lengths as the commands that scan it need
// them: decided, or the command fails.
#pragma once

#include "ChainIdentity.h"

#include <vector>

// The lengths of every device, nearest TDO first; throws ChainFailure when
// they are not decided.
std::vector<unsigned> DecidedIrLengths(const ChainIdentity &chain);
