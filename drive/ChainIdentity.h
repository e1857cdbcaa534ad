// A chain identified: the blind interrogation's registers, each device's
// entry in the parts database, and the instruction-register lengths measured
// and decided, and the adapters it is found on. The library calls are made
// here; the reasoning is chain/'s.
// The command line's chain commands and the pin view's device list alike.
#pragma once

#include "ByteArray.h"
#include "ChainWalk.h"
#include "IrLengths.h"
#include "PartsDatabase.h"
#include "ZEQJTAGDllInterface.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The adapters the library lists, by index, name and location. Throws
// LibraryFailure.
struct AdapterEntry {
    std::uint32_t index = 0;
    std::string name;
    std::int32_t location = 0;
};
std::vector<AdapterEntry> ListAdapters();

struct ChainIdentity {
    ChainRegisterWalk walk;
    std::vector<const PartEntry *> parts; // per device, null when not in the database
    std::optional<std::uint32_t> irTotal;
    IrFindings ir;

    std::size_t deviceCount() const { return walk.registers.size(); }
};

// The console's blind interrogation: Test-Logic-Reset, then one 544-bit data
// scan ending in tapExitState. Returns the bytes read and the count reported.
struct BlindScan {
    TByteArray received;
    std::uint32_t receivedCount = 0;
};
BlindScan BlindInterrogationScan(ZEQ_HANDLE handle, std::uint32_t tapExitState);

// The interrogation, then (when it found the end of the chain) the
// instruction-register measurement; the chain is left in Test-Logic-Reset.
ChainIdentity IdentifyChain(ZEQ_HANDLE handle, const PartsDatabase &parts);

// A device's part as `zeqjtag chain` names it: "ZQ44 (ZQ44.bsd)" for one a
// BSDL file named (the file's name alone), "XC7A35T" from the database, "-"
// for none.
std::string PartText(const PartEntry *part);

// Every TAP of the chain to Test-Logic-Reset: two data-register bits whose
// scan ends there (what the console does before a blind interrogation).
void ResetChain(ZEQ_HANDLE handle);
