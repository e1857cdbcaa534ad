#include "Session.h"

#include "LibraryText.h"
#include "StatusCodeName.h"
#include "TapStates.h"

#include <chrono>
#include <thread>
#include <vector>

namespace {

// The console's TRST release: its first upper pin drives the target's TRST.
constexpr std::chrono::milliseconds TrstSettle{TrstSettleMilliseconds};

void Initialise(ZEQ_HANDLE handle, const GlobalOptions &options)
{
    if (options.init == InitSequence::None)
        return;
    Check("JTAG_InitDevice", JTAG_InitDevice(handle, options.divisor));
    if (options.init != InitSequence::OpenOcd)
        return;
    std::this_thread::sleep_for(TrstSettle);
    const TGpioPins lower{}; // not applied: the lower-bank flag is false
    const TGpioPins upper{ZEQ_TRUE, ZEQ_FALSE, ZEQ_FALSE, ZEQ_FALSE};
    Check("JTAG_SetGPIOs", JTAG_SetGPIOs(handle, ZEQ_FALSE, &lower, ZEQ_TRUE, &upper));
    ResetChain(handle);
}

// The adapter the options name, from the library's list; the first one
// when they name none.
AdapterEntry ChooseAdapter(const GlobalOptions &options)
{
    if (options.adapterName && options.location)
        return {0, *options.adapterName, *options.location};
    const std::vector<AdapterEntry> adapters = ListAdapters();
    for (const AdapterEntry &entry : adapters) {
        if (options.adapterName && entry.name != *options.adapterName)
            continue;
        if (options.location && entry.location != *options.location)
            continue;
        return entry;
    }
    if (options.location)
        throw ChainFailure{"no adapter at location " + std::to_string(*options.location)};
    // No adapters, or no such name: the library says which.
    AdapterEntry missing{0, options.adapterName.value_or(""), 0};
    ZEQ_HANDLE handle = 0;
    if (options.adapterName) {
        Check("JTAG_OpenEx", JTAG_OpenEx(missing.name.c_str(), 0, &handle));
    } else {
        Check("JTAG_Open", JTAG_Open(&handle));
    }
    // The library opened what it would not list: close it again.
    if (handle != 0)
        JTAG_Close(handle);
    throw ChainFailure{"the library lists no such adapter"};
}

} // namespace

std::string FailureLine(const LibraryFailure &failure)
{
    const std::string_view name = StatusCodeName(failure.status);
    return std::string(failure.entryPoint) + ": " + (name.empty() ? "unnamed status" : std::string(name)) + " (" +
           std::to_string(failure.status) + ")";
}

std::vector<AdapterEntry> ListAdapters()
{
    std::int32_t count = 0;
    Check("JTAG_GetNumDevices", JTAG_GetNumDevices(&count));
    std::vector<AdapterEntry> adapters;
    for (std::int32_t i = 0; i < count && i < 1000; ++i) {
        std::vector<char> name(ZEQ_DEVICE_NAME_BUFFER_SIZE, '\0');
        std::int32_t location = 0;
        Check("JTAG_GetDeviceNameLocID", JTAG_GetDeviceNameLocID(static_cast<std::uint32_t>(i), name.data(),
                                                                 ZEQ_DEVICE_NAME_BUFFER_SIZE, &location));
        adapters.push_back({static_cast<std::uint32_t>(i), TextFromBuffer(name), location});
    }
    return adapters;
}

std::string LibraryVersion()
{
    std::vector<char> version(ZEQ_DLL_VERSION_BUFFER_SIZE, '\0');
    Check("JTAG_GetDllVersion", JTAG_GetDllVersion(version.data(), ZEQ_DLL_VERSION_BUFFER_SIZE));
    return TextFromBuffer(version);
}

AdapterSession::AdapterSession(const GlobalOptions &options) : m_adapter(ChooseAdapter(options))
{
    Check("JTAG_OpenEx", JTAG_OpenEx(m_adapter.name.c_str(), m_adapter.location, &m_handle));
    try {
        Initialise(m_handle, options);
    } catch (...) {
        JTAG_Close(m_handle);
        throw;
    }
}

AdapterSession::~AdapterSession()
{
    JTAG_Close(m_handle);
}

void ResetChain(ZEQ_HANDLE handle)
{
    std::uint8_t bytes[4] = {};
    std::uint32_t bytesRead = 0;
    Check("JTAG_Read", JTAG_Read(handle, ZEQ_FALSE, 2, bytes, &bytesRead, ZEQ_TAP_TEST_LOGIC_RESET));
}
