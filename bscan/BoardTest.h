// The interconnect test over the chain: every device of the netlist loaded
// with the first pattern (PRELOAD), all put in EXTEST by one instruction
// scan, then one data scan per pattern, each capturing the answer to the
// one before; a last scan back to the safe values; every device released
// to BYPASS at the end, whatever happened.
#pragma once

#include "ChainScans.h"
#include "Interconnect.h"
#include "Netlist.h"

#include <cstddef>
#include <vector>

namespace zeqbscan {

struct BoardDevice {
    std::size_t chainIndex = 0; // 0-based, nearest TDO first
    const BsdlPart *part = nullptr;
};

struct BoardResult {
    std::vector<Fault> faults;
    unsigned patterns = 0;
    std::size_t scans = 0; // instruction and data scans
};

// The drives of every device for one pattern (pattern < 0: nothing but the
// safe values).
std::vector<std::vector<PortDrive>> PatternDrives(const BoardPlan &plan, std::size_t deviceCount, int pattern);

// devices[i] serves netlist device i of the plan.
BoardResult RunBoardTest(BscanPort &port, BscanChain &chain, const std::vector<BoardDevice> &devices,
                         const BoardPlan &plan);

} // namespace zeqbscan
