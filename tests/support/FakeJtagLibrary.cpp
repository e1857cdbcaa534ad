/*
 * Stands in for the JTAG library in tests: constructing a FakeJtagLibrary points the global JTAG_
 * function pointers at the free functions here, and destroying it sets them back to null. Those
 * functions have no object argument, so they reach the instance through the static current, which
 * means one fake at a time. Each of them first passes its name and arguments to record, which logs
 * the call, runs a queued action and picks the status. Output parameters are filled afterwards
 * from the fake's scripted fields, so an action can still change what its own call answers. Tests
 * then examine the log with callNames, count and last.
 */
#include "FakeJtagLibrary.h"

#include "DeviceTable.h"
#include "ZEQJTAGDllInterface.h"

#include <algorithm>
#include <cstring>

FakeJtagLibrary *FakeJtagLibrary::current = nullptr;

namespace {

// Dereferences without a check, so the entry points may only be called while a FakeJtagLibrary is
// alive.
FakeJtagLibrary &Fake()
{
    return *FakeJtagLibrary::current;
}

// Rounds up to whole bytes: 8 bits give 1, 9 bits give (9 + 7) / 8 = 2, and 0 gives 0. The sum is
// done in 64 bits because adding 7 to a count near the 32-bit maximum would wrap to a tiny size.
std::uint32_t BytesFor(std::uint32_t bits)
{
    return static_cast<std::uint32_t>((std::uint64_t{bits} + 7) / 8);
}

// Takes the bytes at call time, so the log keeps them even if the caller reuses its buffer. Null
// data is logged as an empty vector, while the size the caller passed still appears among the
// arguments.
std::vector<std::uint8_t> Copy(const std::uint8_t *data, std::uint32_t size)
{
    return data ? std::vector<std::uint8_t>(data, data + size) : std::vector<std::uint8_t>{};
}

// Flattens the pins to one 0 or 1 per pin, lower bank first. A null bank adds nothing, so with
// only the upper bank given its Pin1 is at index 0, and with both it is at index 4. The bank flags
// are not consulted here; they are logged as arguments.
std::vector<std::uint8_t> PinBytes(const TGpioPins *lower, const TGpioPins *upper)
{
    std::vector<std::uint8_t> pins;
    for (const TGpioPins *bank : {lower, upper})
        if (bank)
            for (ZEQ_BOOL pin : {bank->Pin1, bank->Pin2, bank->Pin3, bank->Pin4})
                pins.push_back(pin ? 1 : 0);
    return pins;
}

void WriteText(const std::string &text, const std::optional<std::vector<char>> &raw, char *buffer, std::uint32_t size)
{
    if (!buffer || size == 0)
        return;
    // Raw bytes go out without a terminator and can fill the buffer completely, which lets a test
    // hand over text that is not null-terminated. If they are shorter than the buffer, the rest of
    // it stays untouched.
    if (raw) {
        std::memcpy(buffer, raw->data(), std::min<std::size_t>(raw->size(), size));
        return;
    }
    // Leaves room for the terminator: "ABCDE" into a buffer of 4 becomes "ABC" plus the null. The
    // early return for size 0 keeps size - 1 from wrapping.
    const std::size_t length = std::min<std::size_t>(text.size(), size - 1);
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
}

ZEQ_STATUS ZEQJTAG_CALL FakeGetNumDevices(std::int32_t *count)
{
    const ZEQ_STATUS s = Fake().record({"JTAG_GetNumDevices", {}, {}, {}});
    if (s == 0 && count)
        *count = Fake().deviceCount;
    return s;
}

ZEQ_STATUS ZEQJTAG_CALL FakeGetDeviceNameLocID(std::uint32_t index, char *name, std::uint32_t size,
                                               std::int32_t *location)
{
    ZEQ_STATUS s = Fake().record({"JTAG_GetDeviceNameLocID", {index, size}, {}, {}});
    // A scripted failure takes precedence; the range check only turns a success into an error. It
    // runs after record, so devices changed by an action count, and it also guards the indexing
    // below, even when rawName replaces the text.
    if (s == 0 && index >= Fake().devices.size())
        s = ZEQ_INVALID_DEVICE_NAME_INDEX;
    if (s == 0) {
        WriteText(Fake().devices[index].name, Fake().rawName, name, size);
        if (location)
            *location = Fake().devices[index].location;
    }
    return s;
}

ZEQ_STATUS ZEQJTAG_CALL FakeOpen(ZEQ_HANDLE *handle)
{
    const ZEQ_STATUS s = Fake().record({"JTAG_Open", {}, {}, {}});
    // The handle number advances only on success, so failed opens leave no gaps in the sequence.
    if (handle)
        *handle = s == 0 ? Fake().nextHandle++ : 77; // a failed open may still scribble on the handle
    return s;
}

ZEQ_STATUS ZEQJTAG_CALL FakeOpenEx(const char *name, std::int32_t location, ZEQ_HANDLE *handle)
{
    // A null name is logged as an empty string, so the log does not tell the two apart.
    const ZEQ_STATUS s = Fake().record({"JTAG_OpenEx", {location}, {}, name ? name : ""});
    if (handle)
        *handle = s == 0 ? Fake().nextHandle++ : 77;
    return s;
}

ZEQ_STATUS ZEQJTAG_CALL FakeClose(ZEQ_HANDLE handle)
{
    return Fake().record({"JTAG_Close", {handle}, {}, {}});
}

ZEQ_STATUS ZEQJTAG_CALL FakeInitDevice(ZEQ_HANDLE handle, std::uint32_t divisor)
{
    return Fake().record({"JTAG_InitDevice", {handle, divisor}, {}, {}});
}

ZEQ_STATUS ZEQJTAG_CALL FakeGetClock(std::uint32_t divisor, std::int32_t *frequency)
{
    const ZEQ_STATUS s = Fake().record({"JTAG_GetClock", {divisor}, {}, {}});
    if (s == 0 && frequency)
        *frequency = Fake().frequency;
    return s;
}

ZEQ_STATUS ZEQJTAG_CALL FakeSetClock(ZEQ_HANDLE handle, std::uint32_t divisor, std::int32_t *frequency)
{
    const ZEQ_STATUS s = Fake().record({"JTAG_SetClock", {handle, divisor}, {}, {}});
    if (s == 0 && frequency)
        *frequency = Fake().frequency;
    return s;
}

ZEQ_STATUS ZEQJTAG_CALL FakeSetLoopback(ZEQ_HANDLE handle, ZEQ_BOOL on)
{
    return Fake().record({"JTAG_SetLoopback", {handle, on}, {}, {}});
}

ZEQ_STATUS ZEQJTAG_CALL FakeGetGPIOs(ZEQ_HANDLE handle, ZEQ_BOOL lowerBank, TGpioPins *lower, ZEQ_BOOL upperBank,
                                     TGpioPins *upper)
{
    const ZEQ_STATUS s = Fake().record({"JTAG_GetGPIOs", {handle, lowerBank, upperBank}, {}, {}});
    if (s == 0) {
        // Only a bank that was asked for is written; the other structure keeps the caller's
        // values.
        if (lowerBank && lower)
            *lower = Fake().lowerPins;
        if (upperBank && upper)
            *upper = Fake().upperPins;
    }
    return s;
}

ZEQ_STATUS ZEQJTAG_CALL FakeSetGPIOs(ZEQ_HANDLE handle, ZEQ_BOOL lowerBank, const TGpioPins *lower, ZEQ_BOOL upperBank,
                                     const TGpioPins *upper)
{
    return Fake().record({"JTAG_SetGPIOs", {handle, lowerBank, upperBank}, PinBytes(lower, upper), {}});
}

ZEQ_STATUS ZEQJTAG_CALL FakeWrite(ZEQ_HANDLE handle, ZEQ_BOOL ir, std::uint32_t bits, const std::uint8_t *data,
                                  std::uint32_t bytes, std::uint32_t tap)
{
    return Fake().record({"JTAG_Write", {handle, ir, bits, bytes, tap}, Copy(data, bytes), {}});
}

ZEQ_STATUS ZEQJTAG_CALL FakeRead(ZEQ_HANDLE handle, ZEQ_BOOL ir, std::uint32_t bits, std::uint8_t *data,
                                 std::uint32_t *bytesRead, std::uint32_t tap)
{
    const ZEQ_STATUS s = Fake().record({"JTAG_Read", {handle, ir, bits, tap}, {}, {}});
    // A failed call, or one without bytesRead, never reaches fillRead, so a queued answer stays in
    // place for the next successful read.
    if (s == 0 && bytesRead)
        *bytesRead = Fake().fillRead(data, BytesFor(bits));
    return s;
}

ZEQ_STATUS ZEQJTAG_CALL FakeWriteRead(ZEQ_HANDLE handle, ZEQ_BOOL ir, std::uint32_t bits, const std::uint8_t *data,
                                      std::uint32_t bytes, std::uint8_t *readData, std::uint32_t *bytesRead,
                                      std::uint32_t tap)
{
    const ZEQ_STATUS s = Fake().record({"JTAG_WriteRead", {handle, ir, bits, bytes, tap}, Copy(data, bytes), {}});
    // The room for the answer is the byte count passed in, not one derived from bits as in
    // FakeRead.
    if (s == 0 && bytesRead)
        *bytesRead = Fake().fillRead(readData, bytes);
    return s;
}

ZEQ_STATUS ZEQJTAG_CALL FakeGenerateClockPulses(ZEQ_HANDLE handle, std::uint32_t pulses)
{
    return Fake().record({"JTAG_GenerateClockPulses", {handle, pulses}, {}, {}});
}

// No command sequence is modelled: the clear and add functions are only logged, and
// FakeExecuteCmdSequence answers from the queued read answers whatever was added before.
ZEQ_STATUS ZEQJTAG_CALL FakeClearCmdSequence()
{
    return Fake().record({"JTAG_ClearCmdSequence", {}, {}, {}});
}

ZEQ_STATUS ZEQJTAG_CALL FakeClearDeviceCmdSequence(ZEQ_HANDLE handle)
{
    return Fake().record({"JTAG_ClearDeviceCmdSequence", {handle}, {}, {}});
}

ZEQ_STATUS ZEQJTAG_CALL FakeAddWriteCmd(ZEQ_BOOL ir, std::uint32_t bits, const std::uint8_t *data, std::uint32_t bytes,
                                        std::uint32_t tap)
{
    return Fake().record({"JTAG_AddWriteCmd", {ir, bits, bytes, tap}, Copy(data, bytes), {}});
}

ZEQ_STATUS ZEQJTAG_CALL FakeAddDeviceWriteCmd(ZEQ_HANDLE handle, ZEQ_BOOL ir, std::uint32_t bits,
                                              const std::uint8_t *data, std::uint32_t bytes, std::uint32_t tap)
{
    return Fake().record({"JTAG_AddDeviceWriteCmd", {handle, ir, bits, bytes, tap}, Copy(data, bytes), {}});
}

ZEQ_STATUS ZEQJTAG_CALL FakeAddReadCmd(ZEQ_BOOL ir, std::uint32_t bits, std::uint32_t tap)
{
    return Fake().record({"JTAG_AddReadCmd", {ir, bits, tap}, {}, {}});
}

ZEQ_STATUS ZEQJTAG_CALL FakeAddDeviceReadCmd(ZEQ_HANDLE handle, ZEQ_BOOL ir, std::uint32_t bits, std::uint32_t tap)
{
    return Fake().record({"JTAG_AddDeviceReadCmd", {handle, ir, bits, tap}, {}, {}});
}

ZEQ_STATUS ZEQJTAG_CALL FakeAddWriteReadCmd(ZEQ_BOOL ir, std::uint32_t bits, const std::uint8_t *data,
                                            std::uint32_t bytes, std::uint32_t tap)
{
    return Fake().record({"JTAG_AddWriteReadCmd", {ir, bits, bytes, tap}, Copy(data, bytes), {}});
}

ZEQ_STATUS ZEQJTAG_CALL FakeAddDeviceWriteReadCmd(ZEQ_HANDLE handle, ZEQ_BOOL ir, std::uint32_t bits,
                                                  const std::uint8_t *data, std::uint32_t bytes, std::uint32_t tap)
{
    return Fake().record({"JTAG_AddDeviceWriteReadCmd", {handle, ir, bits, bytes, tap}, Copy(data, bytes), {}});
}

ZEQ_STATUS ZEQJTAG_CALL FakeExecuteCmdSequence(ZEQ_HANDLE handle, std::uint8_t *data, std::uint32_t *bytesRead)
{
    const ZEQ_STATUS s = Fake().record({"JTAG_ExecuteCmdSequence", {handle}, {}, {}});
    // The call carries no buffer size, so the caller's buffer is taken to hold
    // ZEQ_EXECUTE_BUFFER_SIZE bytes, and a longer answer is cut to that.
    if (s == 0 && bytesRead)
        *bytesRead = Fake().fillRead(data, ZEQ_EXECUTE_BUFFER_SIZE);
    return s;
}

ZEQ_STATUS ZEQJTAG_CALL FakeGetDllVersion(char *version, std::uint32_t size)
{
    const ZEQ_STATUS s = Fake().record({"JTAG_GetDllVersion", {size}, {}, {}});
    if (s == 0)
        WriteText(Fake().version, Fake().rawVersion, version, size);
    return s;
}

ZEQ_STATUS ZEQJTAG_CALL FakeGetErrorCodeString(const char *language, ZEQ_STATUS code, char *message, std::uint32_t size)
{
    ZEQ_STATUS s = Fake().record({"JTAG_GetErrorCodeString", {code, size}, {}, language ? language : ""});
    const auto described = Fake().messages.find(code);
    // A code without an entry in messages fails even when rawMessage is set. The changed status
    // also keeps the end iterator from being dereferenced below.
    if (s == 0 && described == Fake().messages.end())
        s = ZEQ_INVALID_STATUS_CODE;
    if (s == 0)
        WriteText(described->second, Fake().rawMessage, message, size);
    return s;
}

} // namespace

FakeJtagLibrary::FakeJtagLibrary()
{
    current = this;
    JTAG_GetNumDevices = FakeGetNumDevices;
    JTAG_GetDeviceNameLocID = FakeGetDeviceNameLocID;
    JTAG_Open = FakeOpen;
    JTAG_OpenEx = FakeOpenEx;
    JTAG_Close = FakeClose;
    JTAG_InitDevice = FakeInitDevice;
    JTAG_GetClock = FakeGetClock;
    JTAG_SetClock = FakeSetClock;
    JTAG_SetLoopback = FakeSetLoopback;
    JTAG_GetGPIOs = FakeGetGPIOs;
    JTAG_SetGPIOs = FakeSetGPIOs;
    JTAG_Write = FakeWrite;
    JTAG_Read = FakeRead;
    JTAG_WriteRead = FakeWriteRead;
    JTAG_GenerateClockPulses = FakeGenerateClockPulses;
    JTAG_ClearCmdSequence = FakeClearCmdSequence;
    JTAG_ClearDeviceCmdSequence = FakeClearDeviceCmdSequence;
    JTAG_AddWriteCmd = FakeAddWriteCmd;
    JTAG_AddDeviceWriteCmd = FakeAddDeviceWriteCmd;
    JTAG_AddReadCmd = FakeAddReadCmd;
    JTAG_AddDeviceReadCmd = FakeAddDeviceReadCmd;
    JTAG_AddWriteReadCmd = FakeAddWriteReadCmd;
    JTAG_AddDeviceWriteReadCmd = FakeAddDeviceWriteReadCmd;
    JTAG_ExecuteCmdSequence = FakeExecuteCmdSequence;
    JTAG_GetDllVersion = FakeGetDllVersion;
    JTAG_GetErrorCodeString = FakeGetErrorCodeString;
    // Computed after the assignments above, so an entry point left without a fake makes the
    // library count as not loaded.
    JtagLibraryLoaded = AllEntryPointsAssigned();
    ClearDeviceTable();
}

// Code that calls through the entry points must be finished by now, since they become null.
// ConsoleFixture ensures this by resetting its window in TearDown, before its fake member is
// destroyed.
FakeJtagLibrary::~FakeJtagLibrary()
{
#define ZEQ_CLEAR_ENTRY_POINT(name) name = nullptr;
    ZEQJTAG_ENTRY_POINTS(ZEQ_CLEAR_ENTRY_POINT)
#undef ZEQ_CLEAR_ENTRY_POINT
    JtagLibraryLoaded = false;
    ClearDeviceTable();
    current = nullptr;
}

// Picks the status in a fixed order: the next one queued for this name, then the standing one in
// status, then ZEQ_SUCCESS. With one queued failure and no standing status, the first call fails
// and the second succeeds.
ZEQ_STATUS ZEQJTAG_CALL FakeJtagLibrary::record(FakeCall call)
{
    // Copied because the call is moved into the log on the next line, while the name is still
    // needed for the lookups.
    const std::string name = call.name;
    calls.push_back(std::move(call));
    if (auto action = during.find(name); action != during.end() && !action->second.empty()) {
        // Taken out of the queue before it runs, so an action that calls the same entry point
        // again does not start itself anew. The statuses are looked up afterwards, so an action
        // can script the result of the very call it interrupts.
        const std::function<void()> run = std::move(action->second.front());
        action->second.pop_front();
        run();
    }
    if (auto queued = statusQueue.find(name); queued != statusQueue.end() && !queued->second.empty()) {
        const ZEQ_STATUS s = queued->second.front();
        queued->second.pop_front();
        return s;
    }
    const auto scripted = status.find(name);
    return scripted == status.end() ? ZEQ_STATUS{ZEQ_SUCCESS} : scripted->second;
}

std::uint32_t FakeJtagLibrary::fillRead(std::uint8_t *buffer, std::size_t capacity)
{
    // Without a scripted answer the buffer is left as it was and the full capacity is reported as
    // read. A capacity of ZEQ_EXECUTE_BUFFER_SIZE, as passed for an executed sequence, reports 0
    // instead.
    if (readAnswers.empty())
        return static_cast<std::uint32_t>(capacity == ZEQ_EXECUTE_BUFFER_SIZE ? 0 : capacity);
    FakeReadAnswer answer = std::move(readAnswers.front());
    readAnswers.pop_front();
    const std::size_t filled = std::min(answer.bytes.size(), capacity);
    if (buffer)
        std::copy_n(answer.bytes.begin(), filled, buffer);
    // A scripted byteCount overrides the real number, so the reported count can disagree with what
    // was written. Without it, a 3-byte answer into room for 2 writes and reports 2.
    return answer.byteCount.value_or(static_cast<std::uint32_t>(filled));
}

std::vector<std::string> FakeJtagLibrary::callNames() const
{
    std::vector<std::string> names;
    for (const FakeCall &call : calls)
        names.push_back(call.name);
    return names;
}

// Compares whole names, so counting JTAG_Write does not include JTAG_WriteRead.
int FakeJtagLibrary::count(std::string_view name) const
{
    return static_cast<int>(
        std::count_if(calls.begin(), calls.end(), [&](const FakeCall &c) { return c.name == name; }));
}

// Searches from the newest call backwards and gives null if the name was never called. The result
// points into calls rather than to a copy, so it should not be kept across changes to the log.
const FakeCall *FakeJtagLibrary::last(std::string_view name) const
{
    for (auto it = calls.rbegin(); it != calls.rend(); ++it)
        if (it->name == name)
            return &*it;
    return nullptr;
}
