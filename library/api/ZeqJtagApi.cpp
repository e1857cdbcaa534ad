// The 26 exported entry points: each checks its arguments, calls the adapter
// model and turns the outcome into a status. Every call takes one mutex.

#include "zeqjtag.h"

#include "adapter/AdapterBus.h"
#include "api/AdapterSetup.h"
#include "api/StatusText.h"
#include "sim/SimConfig.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <utility>

using zeqlib::Adapter;
using zeqlib::AdapterBus;
using zeqlib::ScanCommand;
using zeqlib::ScanKind;
using zeqsim::BitVector;
using zeqsim::PinBank;
using zeqsim::TapState;

namespace {

constexpr std::uint32_t MaxDivisor = 65535;
constexpr std::uint32_t MinBits = 2;
constexpr std::uint32_t MaxBits = 524280;
constexpr std::uint32_t MaxBytes = 65535;
constexpr std::uint32_t MaxPulses = 2000000000;

struct Library {
    std::mutex mutex;
    bool configured = false;
    bool configFailed = false;
    AdapterBus bus;

    // The configuration is read on first use, so that a caller may set
    // ZEQJTAG_SIM_CONFIG before its first call; and only once.
    void configure()
    {
        if (configured)
            return;
        configured = true;
        const char *path = std::getenv("ZEQJTAG_SIM_CONFIG");
        zeqsim::SimConfig config;
        if (path && *path)
            config = zeqsim::LoadSimConfigFile(path);
        else
            config.adapters = zeqsim::DefaultAdapters();
        if (!config.ok()) {
            std::fprintf(stderr, "libzeqjtag: %s\n", config.error.c_str());
            configFailed = true;
        }
        bus = AdapterBus(std::move(config.adapters));
    }
};

Library &library()
{
    static Library instance;
    return instance;
}

// Nothing may escape to a C caller: a lost remote target and memory
// exhaustion become statuses.
template <typename Body>
ZEQ_STATUS guarded(Body &&body) noexcept
{
    try {
        return body();
    } catch (const zeqlib::LinkError &e) {
        std::fprintf(stderr, "libzeqjtag: %s\n", e.what());
        return ZEQ_IO_ERROR;
    } catch (...) {
        return ZEQ_INSUFFICIENT_RESOURCES;
    }
}

template <typename Body>
ZEQ_STATUS locked(Body &&body) noexcept
{
    return guarded([&]() -> ZEQ_STATUS {
        Library &lib = library();
        const std::lock_guard lock(lib.mutex);
        lib.configure();
        return body(lib);
    });
}

// An adapter whose remote target was lost answers every call but
// JTAG_Close with ZEQ_IO_ERROR until it is opened again.
template <typename Body>
ZEQ_STATUS withAdapter(ZEQ_HANDLE handle, Body &&body) noexcept
{
    return locked([&](Library &lib) -> ZEQ_STATUS {
        Adapter *adapter = lib.bus.find(handle);
        if (!adapter)
            return ZEQ_INVALID_HANDLE;
        if (adapter->linkFailed())
            return ZEQ_IO_ERROR;
        return body(*adapter);
    });
}

std::uint32_t bytesFor(std::uint32_t bits)
{
    return (bits + 7) / 8;
}

ZEQ_STATUS checkBits(std::uint32_t bits)
{
    return bits < MinBits || bits > MaxBits ? ZEQ_INVALID_NUMBER_BITS : ZEQ_SUCCESS;
}

ZEQ_STATUS checkWriteData(std::uint32_t bits, const std::uint8_t *data, std::uint32_t byteCount)
{
    if (!data)
        return ZEQ_NULL_WRITE_DATA_BUFFER_POINTER;
    if (byteCount > MaxBytes)
        return ZEQ_INVALID_NUMBER_BYTES;
    if (byteCount < bytesFor(bits))
        return ZEQ_NUMBER_BYTES_TOO_SMALL;
    return ZEQ_SUCCESS;
}

ZEQ_STATUS checkReadTarget(const std::uint8_t *data, const std::uint32_t *bytesRead)
{
    if (!data)
        return ZEQ_NULL_READ_DATA_BUFFER_POINTER;
    if (!bytesRead)
        return ZEQ_NULL_INPUT_OUTPUT_BUFFER_POINTER;
    return ZEQ_SUCCESS;
}

std::optional<TapState> exitState(std::uint32_t code)
{
    switch (code) {
    case ZEQ_TAP_TEST_LOGIC_RESET: return TapState::TestLogicReset;
    case ZEQ_TAP_RUN_TEST_IDLE: return TapState::RunTestIdle;
    case ZEQ_TAP_PAUSE_DR: return TapState::PauseDr;
    case ZEQ_TAP_PAUSE_IR: return TapState::PauseIr;
    case ZEQ_TAP_SHIFT_DR: return TapState::ShiftDr;
    case ZEQ_TAP_SHIFT_IR: return TapState::ShiftIr;
    default: return std::nullopt;
    }
}

// Copies text and its zero, or says why it does not fit.
ZEQ_STATUS writeText(const char *text, char *buffer, std::uint32_t size, ZEQ_STATUS nullStatus,
                     ZEQ_STATUS smallStatus)
{
    if (!buffer)
        return nullStatus;
    const std::size_t length = std::strlen(text);
    if (size < length + 1)
        return smallStatus;
    std::memcpy(buffer, text, length + 1);
    return ZEQ_SUCCESS;
}

std::uint8_t pinLevels(const TGpioPins &pins)
{
    return static_cast<std::uint8_t>((pins.Pin1 ? 1 : 0) | (pins.Pin2 ? 2 : 0) | (pins.Pin3 ? 4 : 0) |
                                     (pins.Pin4 ? 8 : 0));
}

TGpioPins pinRecord(std::uint8_t levels)
{
    const auto level = [levels](int bit) { return (levels >> bit) & 1 ? ZEQ_TRUE : ZEQ_FALSE; };
    return TGpioPins{level(0), level(1), level(2), level(3)};
}

ZEQ_STATUS addCommand(Adapter *adapter, ScanKind kind, ZEQ_BOOL instructionRegister, std::uint32_t bitCount,
                      const std::uint8_t *writeData, std::uint32_t byteCount, std::uint32_t tapExitState)
{
    if (!adapter)
        return ZEQ_DEVICE_NOT_OPENED;
    if (const ZEQ_STATUS s = checkBits(bitCount))
        return s;
    if (kind != ScanKind::Read)
        if (const ZEQ_STATUS s = checkWriteData(bitCount, writeData, byteCount))
            return s;
    const auto exit = exitState(tapExitState);
    if (!exit)
        return ZEQ_INVALID_TAP_CONTROLLER_STATE;
    ScanCommand command{kind, instructionRegister != 0,
                        kind == ScanKind::Read ? BitVector(bitCount, true) : BitVector::fromBytes(writeData, bitCount),
                        *exit};
    return adapter->sequence().add(std::move(command)) ? ZEQ_SUCCESS : ZEQ_COMMAND_SEQUENCE_BUFFER_FULL;
}

template <typename Body>
ZEQ_STATUS onFirstOpened(Body &&body) noexcept
{
    return locked([&](Library &lib) -> ZEQ_STATUS {
        Adapter *first = lib.bus.firstOpened();
        if (first && first->linkFailed())
            return ZEQ_IO_ERROR;
        return body(first);
    });
}

ZEQ_STATUS addToDevice(ZEQ_HANDLE handle, ScanKind kind, ZEQ_BOOL instructionRegister, std::uint32_t bitCount,
                       const std::uint8_t *writeData, std::uint32_t byteCount, std::uint32_t tapExitState) noexcept
{
    return withAdapter(handle, [&](Adapter &a) {
        return addCommand(&a, kind, instructionRegister, bitCount, writeData, byteCount, tapExitState);
    });
}

ZEQ_STATUS addToFirst(ScanKind kind, ZEQ_BOOL instructionRegister, std::uint32_t bitCount,
                      const std::uint8_t *writeData, std::uint32_t byteCount, std::uint32_t tapExitState) noexcept
{
    return onFirstOpened([&](Adapter *a) {
        return addCommand(a, kind, instructionRegister, bitCount, writeData, byteCount, tapExitState);
    });
}

} // namespace

ZEQ_STATUS JTAG_GetNumDevices(int32_t *deviceCount)
{
    return locked([&](Library &lib) -> ZEQ_STATUS {
        if (lib.configFailed)
            return ZEQ_IO_ERROR;
        if (!deviceCount)
            return ZEQ_NULL_INPUT_OUTPUT_BUFFER_POINTER;
        *deviceCount = static_cast<int32_t>(lib.bus.size());
        return ZEQ_SUCCESS;
    });
}

ZEQ_STATUS JTAG_GetDeviceNameLocID(uint32_t deviceIndex, char *name, uint32_t nameSize, int32_t *locationId)
{
    return locked([&](Library &lib) -> ZEQ_STATUS {
        if (lib.configFailed)
            return ZEQ_IO_ERROR;
        if (deviceIndex >= lib.bus.size())
            return ZEQ_INVALID_DEVICE_NAME_INDEX;
        const Adapter &adapter = lib.bus.at(deviceIndex);
        if (!name)
            return ZEQ_NULL_DEVICE_NAME_BUFFER_POINTER;
        if (nameSize < adapter.name().size() + 1)
            return ZEQ_DEVICE_NAME_BUFFER_TOO_SMALL;
        if (!locationId)
            return ZEQ_NULL_INPUT_OUTPUT_BUFFER_POINTER;
        std::memcpy(name, adapter.name().c_str(), adapter.name().size() + 1);
        *locationId = adapter.location();
        return ZEQ_SUCCESS;
    });
}

namespace {

ZEQ_STATUS openStatus(const AdapterBus::OpenResult &result, ZEQ_HANDLE *handle)
{
    switch (result.outcome) {
    case AdapterBus::OpenOutcome::Unreachable:
        std::fprintf(stderr, "libzeqjtag: %s\n", result.error.c_str());
        return ZEQ_DEVICE_NOT_FOUND;
    case AdapterBus::OpenOutcome::Opened: *handle = result.handle; return ZEQ_SUCCESS;
    case AdapterBus::OpenOutcome::NoAdapters: return ZEQ_DEVICE_NOT_FOUND;
    case AdapterBus::OpenOutcome::InUse: return ZEQ_DEVICE_IN_USE;
    case AdapterBus::OpenOutcome::UnknownName: return ZEQ_INVALID_DEVICE_NAME;
    case AdapterBus::OpenOutcome::WrongLocation: return ZEQ_INVALID_LOCATION_ID;
    case AdapterBus::OpenOutcome::OutOfHandles: return ZEQ_INSUFFICIENT_RESOURCES;
    }
    return ZEQ_FAILED_TO_COMPLETE_COMMAND;
}

} // namespace

ZEQ_STATUS JTAG_Open(ZEQ_HANDLE *handle)
{
    return locked([&](Library &lib) -> ZEQ_STATUS {
        if (lib.configFailed)
            return ZEQ_IO_ERROR;
        if (!handle)
            return ZEQ_NULL_INPUT_OUTPUT_BUFFER_POINTER;
        return openStatus(lib.bus.openFirstFree(), handle);
    });
}

ZEQ_STATUS JTAG_OpenEx(const char *name, int32_t locationId, ZEQ_HANDLE *handle)
{
    return locked([&](Library &lib) -> ZEQ_STATUS {
        if (lib.configFailed)
            return ZEQ_IO_ERROR;
        if (!name)
            return ZEQ_NULL_DEVICE_NAME_BUFFER_POINTER;
        if (!handle)
            return ZEQ_NULL_INPUT_OUTPUT_BUFFER_POINTER;
        // Never reads past a name that could still match.
        const std::size_t length = strnlen(name, zeqsim::MaxAdapterNameBytes + 1);
        return openStatus(lib.bus.open(std::string_view(name, length), locationId), handle);
    });
}

ZEQ_STATUS JTAG_Close(ZEQ_HANDLE handle)
{
    // Also what makes a lost remote target usable again.
    return locked([&](Library &lib) -> ZEQ_STATUS {
        Adapter *adapter = lib.bus.find(handle);
        if (!adapter)
            return ZEQ_INVALID_HANDLE;
        adapter->close();
        return ZEQ_SUCCESS;
    });
}

ZEQ_STATUS JTAG_InitDevice(ZEQ_HANDLE handle, uint32_t clockDivisor)
{
    return withAdapter(handle, [&](Adapter &a) -> ZEQ_STATUS {
        if (clockDivisor > MaxDivisor)
            return ZEQ_INVALID_CLOCK_DIVISOR;
        a.initialise(clockDivisor);
        return ZEQ_SUCCESS;
    });
}

ZEQ_STATUS JTAG_GetClock(uint32_t clockDivisor, int32_t *frequencyHz)
{
    if (clockDivisor > MaxDivisor)
        return ZEQ_INVALID_CLOCK_DIVISOR;
    if (!frequencyHz)
        return ZEQ_NULL_INPUT_OUTPUT_BUFFER_POINTER;
    *frequencyHz = Adapter::frequency(clockDivisor);
    return ZEQ_SUCCESS;
}

ZEQ_STATUS JTAG_SetClock(ZEQ_HANDLE handle, uint32_t clockDivisor, int32_t *frequencyHz)
{
    return withAdapter(handle, [&](Adapter &a) -> ZEQ_STATUS {
        if (clockDivisor > MaxDivisor)
            return ZEQ_INVALID_CLOCK_DIVISOR;
        if (!frequencyHz)
            return ZEQ_NULL_INPUT_OUTPUT_BUFFER_POINTER;
        a.setDivisor(clockDivisor);
        *frequencyHz = Adapter::frequency(clockDivisor);
        return ZEQ_SUCCESS;
    });
}

ZEQ_STATUS JTAG_SetLoopback(ZEQ_HANDLE handle, ZEQ_BOOL loopbackOn)
{
    return withAdapter(handle, [&](Adapter &a) -> ZEQ_STATUS {
        if (!a.initialised())
            return ZEQ_FAILED_TO_SYNCHRONIZE_DEVICE_VXENG;
        a.setLoopback(loopbackOn != 0);
        return ZEQ_SUCCESS;
    });
}

ZEQ_STATUS JTAG_GetGPIOs(ZEQ_HANDLE handle, ZEQ_BOOL lowerBank, TGpioPins *lowerPins, ZEQ_BOOL upperBank,
                         TGpioPins *upperPins)
{
    return withAdapter(handle, [&](Adapter &a) -> ZEQ_STATUS {
        if ((lowerBank && !lowerPins) || (upperBank && !upperPins))
            return ZEQ_NULL_INPUT_OUTPUT_BUFFER_POINTER;
        if (!a.initialised())
            return ZEQ_FAILED_TO_SYNCHRONIZE_DEVICE_VXENG;
        if (lowerBank)
            *lowerPins = pinRecord(a.pins(PinBank::Lower));
        if (upperBank)
            *upperPins = pinRecord(a.pins(PinBank::Upper));
        return ZEQ_SUCCESS;
    });
}

ZEQ_STATUS JTAG_SetGPIOs(ZEQ_HANDLE handle, ZEQ_BOOL lowerBank, const TGpioPins *lowerPins, ZEQ_BOOL upperBank,
                         const TGpioPins *upperPins)
{
    return withAdapter(handle, [&](Adapter &a) -> ZEQ_STATUS {
        if ((lowerBank && !lowerPins) || (upperBank && !upperPins))
            return ZEQ_NULL_INPUT_OUTPUT_BUFFER_POINTER;
        if (!a.initialised())
            return ZEQ_FAILED_TO_SYNCHRONIZE_DEVICE_VXENG;
        if (lowerBank)
            a.setPins(PinBank::Lower, pinLevels(*lowerPins));
        if (upperBank)
            a.setPins(PinBank::Upper, pinLevels(*upperPins));
        return ZEQ_SUCCESS;
    });
}

ZEQ_STATUS JTAG_Write(ZEQ_HANDLE handle, ZEQ_BOOL instructionRegister, uint32_t bitCount, const uint8_t *writeData,
                      uint32_t byteCount, uint32_t tapExitState)
{
    return withAdapter(handle, [&](Adapter &a) -> ZEQ_STATUS {
        if (const ZEQ_STATUS s = checkBits(bitCount))
            return s;
        if (const ZEQ_STATUS s = checkWriteData(bitCount, writeData, byteCount))
            return s;
        const auto exit = exitState(tapExitState);
        if (!exit)
            return ZEQ_INVALID_TAP_CONTROLLER_STATE;
        if (!a.initialised())
            return ZEQ_FAILED_TO_SYNCHRONIZE_DEVICE_VXENG;
        a.scan(instructionRegister != 0, BitVector::fromBytes(writeData, bitCount), *exit, false);
        return ZEQ_SUCCESS;
    });
}

ZEQ_STATUS JTAG_Read(ZEQ_HANDLE handle, ZEQ_BOOL instructionRegister, uint32_t bitCount, uint8_t *readData,
                     uint32_t *bytesRead, uint32_t tapExitState)
{
    return withAdapter(handle, [&](Adapter &a) -> ZEQ_STATUS {
        if (const ZEQ_STATUS s = checkBits(bitCount))
            return s;
        if (const ZEQ_STATUS s = checkReadTarget(readData, bytesRead))
            return s;
        const auto exit = exitState(tapExitState);
        if (!exit)
            return ZEQ_INVALID_TAP_CONTROLLER_STATE;
        if (!a.initialised())
            return ZEQ_FAILED_TO_SYNCHRONIZE_DEVICE_VXENG;
        a.scan(instructionRegister != 0, BitVector(bitCount, true), *exit).toBytes(readData);
        *bytesRead = bytesFor(bitCount);
        return ZEQ_SUCCESS;
    });
}

ZEQ_STATUS JTAG_WriteRead(ZEQ_HANDLE handle, ZEQ_BOOL instructionRegister, uint32_t bitCount,
                          const uint8_t *writeData, uint32_t byteCount, uint8_t *readData, uint32_t *bytesRead,
                          uint32_t tapExitState)
{
    return withAdapter(handle, [&](Adapter &a) -> ZEQ_STATUS {
        if (const ZEQ_STATUS s = checkBits(bitCount))
            return s;
        if (const ZEQ_STATUS s = checkWriteData(bitCount, writeData, byteCount))
            return s;
        if (const ZEQ_STATUS s = checkReadTarget(readData, bytesRead))
            return s;
        const auto exit = exitState(tapExitState);
        if (!exit)
            return ZEQ_INVALID_TAP_CONTROLLER_STATE;
        if (!a.initialised())
            return ZEQ_FAILED_TO_SYNCHRONIZE_DEVICE_VXENG;
        a.scan(instructionRegister != 0, BitVector::fromBytes(writeData, bitCount), *exit).toBytes(readData);
        *bytesRead = bytesFor(bitCount);
        return ZEQ_SUCCESS;
    });
}

ZEQ_STATUS JTAG_GenerateClockPulses(ZEQ_HANDLE handle, uint32_t pulseCount)
{
    return withAdapter(handle, [&](Adapter &a) -> ZEQ_STATUS {
        if (pulseCount < 1 || pulseCount > MaxPulses)
            return ZEQ_INVALID_NUMBER_CLOCK_PULSES;
        if (!a.initialised())
            return ZEQ_FAILED_TO_SYNCHRONIZE_DEVICE_VXENG;
        a.clockPulses(pulseCount);
        return ZEQ_SUCCESS;
    });
}

ZEQ_STATUS JTAG_ClearCmdSequence(void)
{
    return onFirstOpened([](Adapter *a) -> ZEQ_STATUS {
        if (!a)
            return ZEQ_DEVICE_NOT_OPENED;
        a->sequence().clear();
        return ZEQ_SUCCESS;
    });
}

ZEQ_STATUS JTAG_ClearDeviceCmdSequence(ZEQ_HANDLE handle)
{
    return withAdapter(handle, [](Adapter &a) {
        a.sequence().clear();
        return ZEQ_SUCCESS;
    });
}

ZEQ_STATUS JTAG_AddWriteCmd(ZEQ_BOOL instructionRegister, uint32_t bitCount, const uint8_t *writeData,
                            uint32_t byteCount, uint32_t tapExitState)
{
    return addToFirst(ScanKind::Write, instructionRegister, bitCount, writeData, byteCount, tapExitState);
}

ZEQ_STATUS JTAG_AddDeviceWriteCmd(ZEQ_HANDLE handle, ZEQ_BOOL instructionRegister, uint32_t bitCount,
                                  const uint8_t *writeData, uint32_t byteCount, uint32_t tapExitState)
{
    return addToDevice(handle, ScanKind::Write, instructionRegister, bitCount, writeData, byteCount, tapExitState);
}

ZEQ_STATUS JTAG_AddReadCmd(ZEQ_BOOL instructionRegister, uint32_t bitCount, uint32_t tapExitState)
{
    return addToFirst(ScanKind::Read, instructionRegister, bitCount, nullptr, 0, tapExitState);
}

ZEQ_STATUS JTAG_AddDeviceReadCmd(ZEQ_HANDLE handle, ZEQ_BOOL instructionRegister, uint32_t bitCount,
                                 uint32_t tapExitState)
{
    return addToDevice(handle, ScanKind::Read, instructionRegister, bitCount, nullptr, 0, tapExitState);
}

ZEQ_STATUS JTAG_AddWriteReadCmd(ZEQ_BOOL instructionRegister, uint32_t bitCount, const uint8_t *writeData,
                                uint32_t byteCount, uint32_t tapExitState)
{
    return addToFirst(ScanKind::WriteRead, instructionRegister, bitCount, writeData, byteCount, tapExitState);
}

ZEQ_STATUS JTAG_AddDeviceWriteReadCmd(ZEQ_HANDLE handle, ZEQ_BOOL instructionRegister, uint32_t bitCount,
                                      const uint8_t *writeData, uint32_t byteCount, uint32_t tapExitState)
{
    return addToDevice(handle, ScanKind::WriteRead, instructionRegister, bitCount, writeData, byteCount,
                       tapExitState);
}

ZEQ_STATUS JTAG_ExecuteCmdSequence(ZEQ_HANDLE handle, uint8_t *readData, uint32_t *bytesRead)
{
    return withAdapter(handle, [&](Adapter &a) -> ZEQ_STATUS {
        if (!readData)
            return ZEQ_NULL_READ_CMDS_DATA_BUFFER_POINTER;
        if (!bytesRead)
            return ZEQ_NULL_INPUT_OUTPUT_BUFFER_POINTER;
        if (!a.initialised())
            return ZEQ_FAILED_TO_SYNCHRONIZE_DEVICE_VXENG;
        if (a.sequence().empty())
            return ZEQ_NO_COMMAND_SEQUENCE;
        a.execute(readData);
        *bytesRead = static_cast<uint32_t>(a.sequence().readBytes());
        return ZEQ_SUCCESS;
    });
}

ZEQ_STATUS JTAG_GetDllVersion(char *version, uint32_t versionSize)
{
    return writeText(zeqlib::LibraryVersion, version, versionSize, ZEQ_NULL_DLL_VERSION_BUFFER_POINTER,
                     ZEQ_DLL_VERSION_BUFFER_TOO_SMALL);
}

ZEQ_STATUS JTAG_GetErrorCodeString(const char *languageCode, ZEQ_STATUS statusCode, char *message,
                                   uint32_t messageSize)
{
    if (!languageCode)
        return ZEQ_NULL_LANGUAGE_CODE_BUFFER_POINTER;
    // Stops at the first byte that differs, so reads no further than needed.
    if (languageCode[0] != 'E' || languageCode[1] != 'N' || languageCode[2] != '\0')
        return ZEQ_INVALID_LANGUAGE_CODE;
    const char *text = zeqlib::StatusText(statusCode);
    if (!text)
        return ZEQ_INVALID_STATUS_CODE;
    return writeText(text, message, messageSize, ZEQ_NULL_ERROR_MESSAGE_BUFFER_POINTER,
                     ZEQ_ERROR_MESSAGE_BUFFER_TOO_SMALL);
}

void zeqlib::ServeAdapters(std::vector<zeqsim::AdapterSpec> adapters)
{
    Library &lib = library();
    const std::lock_guard lock(lib.mutex);
    lib.configured = true;
    lib.configFailed = false;
    lib.bus = AdapterBus(std::move(adapters));
}
