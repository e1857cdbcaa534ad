// The library's process-wide state and the wrappers every entry point runs
// in: one mutex, the configuration read on first use, and no exception
// escaping to a C caller.
#pragma once

#include "zeqjtag.h"

#include "adapter/AdapterBus.h"

#include <cstdio>
#include <mutex>

namespace zeqlib {

struct Library {
    std::mutex mutex;
    bool configured = false;
    bool configFailed = false;
    AdapterBus bus;

    // The configuration is read on first use, so that a caller may set
    // ZEQJTAG_SIM_CONFIG before its first call; and only once.
    void configure();
};

Library &TheLibrary();

// A lost remote target and memory exhaustion become statuses.
template <typename Body>
ZEQ_STATUS Guarded(Body &&body) noexcept
{
    try {
        return body();
    } catch (const LinkError &e) {
        std::fprintf(stderr, "libzeqjtag: %s\n", e.what());
        return ZEQ_IO_ERROR;
    } catch (...) {
        return ZEQ_INSUFFICIENT_RESOURCES;
    }
}

template <typename Body>
ZEQ_STATUS Locked(Body &&body) noexcept
{
    return Guarded([&]() -> ZEQ_STATUS {
        Library &lib = TheLibrary();
        const std::lock_guard lock(lib.mutex);
        lib.configure();
        return body(lib);
    });
}

// An adapter whose remote target was lost answers every call but
// JTAG_Close with ZEQ_IO_ERROR until it is opened again.
template <typename Body>
ZEQ_STATUS WithAdapter(ZEQ_HANDLE handle, Body &&body) noexcept
{
    return Locked([&](Library &lib) -> ZEQ_STATUS {
        Adapter *adapter = lib.bus.find(handle);
        if (!adapter)
            return ZEQ_INVALID_HANDLE;
        if (adapter->linkFailed())
            return ZEQ_IO_ERROR;
        return body(*adapter);
    });
}

// The plain sequence calls work on the adapter opened first; null when none is.
template <typename Body>
ZEQ_STATUS WithFirstOpened(Body &&body) noexcept
{
    return Locked([&](Library &lib) -> ZEQ_STATUS {
        Adapter *first = lib.bus.firstOpened();
        if (first && first->linkFailed())
            return ZEQ_IO_ERROR;
        return body(first);
    });
}

} // namespace zeqlib
