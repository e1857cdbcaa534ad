// zeqjtag's side of the library: the calls it makes, each checked, and the
// one adapter it opens. A failed call throws LibraryFailure, which main turns
// into one line and exit status 1.
#pragma once

#include "ChainIdentity.h"
#include "CommandLine.h"
#include "LibraryCall.h"
#include "ZEQJTAGDllInterface.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The chain or the adapter could not do what was asked, though every call
// succeeded (no end of chain, lengths undecided): exit status 1.
struct ChainFailure {
    std::string line;
};

// A request that turns out wrong only once the chain is known (a device
// number past its end): exit status 2.
struct LateUsageError {
    std::string line;
};

// The library's own message for a status, where it has one.
std::optional<std::string> LibraryMessage(ZEQ_STATUS status);

// One line: the entry point, the status by name and number, the library's
// message, and the command line's note.
std::string DescribeFailure(const LibraryFailure &failure);

// The library's version text.
std::string LibraryVersion();

// The adapter chosen by the options, opened and initialised; closed again
// when the session ends.
class AdapterSession {
public:
    explicit AdapterSession(const GlobalOptions &options);
    ~AdapterSession();
    AdapterSession(const AdapterSession &) = delete;
    AdapterSession &operator=(const AdapterSession &) = delete;

    ZEQ_HANDLE handle() const { return m_handle; }
    const AdapterEntry &adapter() const { return m_adapter; }

private:
    AdapterEntry m_adapter;
    ZEQ_HANDLE m_handle = 0;
};
