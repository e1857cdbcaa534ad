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
// "; adapters on offer: ..." for a name or location that is not among them.
std::string OfferedAdapters(const std::vector<AdapterEntry> &adapters)
{
    if (adapters.empty())
        return "; the library lists no adapters";
    std::string text = "; adapters on offer:";
    for (const AdapterEntry &entry : adapters)
        text += (&entry == &adapters.front() ? " \"" : ", \"") + entry.name + "\" (location " +
                std::to_string(entry.location) + ")";
    return text;
}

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
    const std::string offered = OfferedAdapters(adapters);
    if (options.location)
        throw ChainFailure{"no adapter at location " + std::to_string(*options.location) + offered};
    // No adapters, or no such name: the library says which.
    AdapterEntry missing{0, options.adapterName.value_or(""), 0};
    ZEQ_HANDLE handle = 0;
    if (options.adapterName) {
        if (const ZEQ_STATUS status = JTAG_OpenEx(missing.name.c_str(), 0, &handle); status != ZEQ_SUCCESS)
            throw LibraryFailure{"JTAG_OpenEx", status, offered.empty() ? "" : offered.substr(2)};
    } else {
        Check("JTAG_Open", JTAG_Open(&handle));
    }
    // The library opened what it would not list: close it again.
    if (handle != 0)
        JTAG_Close(handle);
    throw ChainFailure{"the library lists no such adapter"};
}

} // namespace

std::optional<std::string> LibraryMessage(ZEQ_STATUS status)
{
    std::vector<char> message(ZEQ_ERROR_MESSAGE_BUFFER_SIZE, '\0');
    if (JTAG_GetErrorCodeString("EN", status, message.data(), ZEQ_ERROR_MESSAGE_BUFFER_SIZE) != ZEQ_SUCCESS)
        return std::nullopt;
    return TextFromBuffer(message);
}

std::string DescribeFailure(const LibraryFailure &failure)
{
    const std::string_view name = StatusCodeName(failure.status);
    std::string line = std::string(failure.entryPoint) + ": " +
                       (name.empty() ? "unnamed status" : std::string(name)) + " (" +
                       std::to_string(failure.status) + ")";
    std::string message = LibraryMessage(failure.status).value_or("");
    // One line, whatever another library puts in its message.
    for (char &c : message)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = ' ';
    while (!message.empty() && message.back() == ' ')
        message.pop_back();
    if (!failure.note.empty() && !message.empty() && message.back() == '.')
        message.pop_back();
    if (!message.empty())
        line += ": " + message;
    if (!failure.note.empty())
        line += "; " + failure.note;
    return line;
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
