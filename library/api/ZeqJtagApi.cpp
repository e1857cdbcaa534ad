// The 26 exported entry points and the two ZEQX_ extension calls, each a thin body: check the arguments, call
// the adapter model, turn the outcome into a status. The state and the
// wrappers they run in are in LibraryState.h, the checks in Arguments.h.

#include "zeqjtag.h"

#include "adapter/AdapterBus.h"
#include "api/Arguments.h"
#include "api/LibraryState.h"
#include "api/StatusText.h"
#include "config/SimConfig.h"

#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

using zeqlib::Adapter;
using zeqlib::AdapterBus;
using zeqlib::Library;
using zeqlib::Locked;
using zeqlib::PinLevels;
using zeqlib::PinRecord;
using zeqlib::ScanArguments;
using zeqlib::ScanCommand;
using zeqlib::ScanKind;
using zeqlib::WithAdapter;
using zeqlib::WithFirstOpened;
using zeqlib::WriteText;
using zeqsim::BitVector;
using zeqsim::PinBank;
using zeqsim::TapState;

namespace {

ZEQ_STATUS openStatus(const AdapterBus::OpenResult &result, ZEQ_HANDLE *handle)
{
    switch (result.outcome) {
    case AdapterBus::OpenOutcome::Unreachable:
        std::fprintf(stderr, "libzeqjtag: %s\n", result.error.c_str());
        return ZEQ_DEVICE_NOT_FOUND;
    case AdapterBus::OpenOutcome::Opened:
        *handle = result.handle;
        return ZEQ_SUCCESS;
    case AdapterBus::OpenOutcome::NoAdapters:
        return ZEQ_DEVICE_NOT_FOUND;
    case AdapterBus::OpenOutcome::InUse:
        return ZEQ_DEVICE_IN_USE;
    case AdapterBus::OpenOutcome::UnknownName:
        return ZEQ_INVALID_DEVICE_NAME;
    case AdapterBus::OpenOutcome::WrongLocation:
        return ZEQ_INVALID_LOCATION_ID;
    case AdapterBus::OpenOutcome::OutOfHandles:
        return ZEQ_INSUFFICIENT_RESOURCES;
    }
    return ZEQ_FAILED_TO_COMPLETE_COMMAND;
}

// An immediate scan: the shared checks, then the adapter must be initialised.
// A write asks for no TDO.
ZEQ_STATUS Scan(ZEQ_HANDLE handle, ZEQ_BOOL instructionRegister, const ScanArguments &scan) noexcept
{
    return WithAdapter(handle, [&](Adapter &a) -> ZEQ_STATUS {
        TapState exit{};
        if (const ZEQ_STATUS s = zeqlib::CheckScan(scan, &exit))
            return s;
        if (!a.initialised())
            return ZEQ_FAILED_TO_SYNCHRONIZE_DEVICE_VXENG;
        const bool ir = instructionRegister != 0;
        if (scan.kind == ScanKind::Write) {
            a.scan(ir, BitVector::fromBytes(scan.writeData, scan.bitCount), exit, false);
            return ZEQ_SUCCESS;
        }
        const BitVector tdi = scan.kind == ScanKind::Read ? BitVector(scan.bitCount, true)
                                                          : BitVector::fromBytes(scan.writeData, scan.bitCount);
        a.scan(ir, tdi, exit).toBytes(scan.readData);
        *scan.bytesRead = ZEQ_BytesForBits(scan.bitCount);
        return ZEQ_SUCCESS;
    });
}

// A queued scan on adapter, null when no adapter is open. A read shifts ones in.
ZEQ_STATUS Queue(Adapter *adapter, ZEQ_BOOL instructionRegister, const ScanArguments &scan)
{
    if (!adapter)
        return ZEQ_DEVICE_NOT_OPENED;
    TapState exit{};
    if (const ZEQ_STATUS s = zeqlib::CheckScan(scan, &exit))
        return s;
    ScanCommand command{scan.kind, instructionRegister != 0,
                        scan.kind == ScanKind::Read ? BitVector(scan.bitCount, true)
                                                    : BitVector::fromBytes(scan.writeData, scan.bitCount),
                        exit};
    return adapter->sequence().add(std::move(command)) ? ZEQ_SUCCESS : ZEQ_COMMAND_SEQUENCE_BUFFER_FULL;
}

} // namespace

ZEQ_STATUS ZEQJTAG_CALL JTAG_GetNumDevices(int32_t *deviceCount)
{
    return Locked([&](Library &lib) -> ZEQ_STATUS {
        if (lib.configFailed)
            return ZEQ_IO_ERROR;
        if (!deviceCount)
            return ZEQ_NULL_INPUT_OUTPUT_BUFFER_POINTER;
        *deviceCount = static_cast<int32_t>(lib.bus.size());
        return ZEQ_SUCCESS;
    });
}

ZEQ_STATUS ZEQJTAG_CALL JTAG_GetDeviceNameLocID(uint32_t deviceIndex, char *name, uint32_t nameSize,
                                                int32_t *locationId)
{
    return Locked([&](Library &lib) -> ZEQ_STATUS {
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

ZEQ_STATUS ZEQJTAG_CALL JTAG_Open(ZEQ_HANDLE *handle)
{
    return Locked([&](Library &lib) -> ZEQ_STATUS {
        if (lib.configFailed)
            return ZEQ_IO_ERROR;
        if (!handle)
            return ZEQ_NULL_INPUT_OUTPUT_BUFFER_POINTER;
        return openStatus(lib.bus.openFirstFree(), handle);
    });
}

ZEQ_STATUS ZEQJTAG_CALL JTAG_OpenEx(const char *name, int32_t locationId, ZEQ_HANDLE *handle)
{
    return Locked([&](Library &lib) -> ZEQ_STATUS {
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

ZEQ_STATUS ZEQJTAG_CALL JTAG_Close(ZEQ_HANDLE handle)
{
    // Also what makes a lost remote target usable again.
    return Locked([&](Library &lib) -> ZEQ_STATUS {
        Adapter *adapter = lib.bus.find(handle);
        if (!adapter)
            return ZEQ_INVALID_HANDLE;
        adapter->close();
        return ZEQ_SUCCESS;
    });
}

ZEQ_STATUS ZEQJTAG_CALL JTAG_InitDevice(ZEQ_HANDLE handle, uint32_t clockDivisor)
{
    return WithAdapter(handle, [&](Adapter &a) -> ZEQ_STATUS {
        if (clockDivisor > ZEQ_MAX_CLOCK_DIVISOR)
            return ZEQ_INVALID_CLOCK_DIVISOR;
        a.initialise(clockDivisor);
        return ZEQ_SUCCESS;
    });
}

ZEQ_STATUS ZEQJTAG_CALL JTAG_GetClock(uint32_t clockDivisor, int32_t *frequencyHz)
{
    if (clockDivisor > ZEQ_MAX_CLOCK_DIVISOR)
        return ZEQ_INVALID_CLOCK_DIVISOR;
    if (!frequencyHz)
        return ZEQ_NULL_INPUT_OUTPUT_BUFFER_POINTER;
    *frequencyHz = Adapter::frequency(clockDivisor);
    return ZEQ_SUCCESS;
}

ZEQ_STATUS ZEQJTAG_CALL JTAG_SetClock(ZEQ_HANDLE handle, uint32_t clockDivisor, int32_t *frequencyHz)
{
    return WithAdapter(handle, [&](Adapter &a) -> ZEQ_STATUS {
        if (clockDivisor > ZEQ_MAX_CLOCK_DIVISOR)
            return ZEQ_INVALID_CLOCK_DIVISOR;
        if (!frequencyHz)
            return ZEQ_NULL_INPUT_OUTPUT_BUFFER_POINTER;
        a.setDivisor(clockDivisor);
        *frequencyHz = Adapter::frequency(clockDivisor);
        return ZEQ_SUCCESS;
    });
}

ZEQ_STATUS ZEQJTAG_CALL JTAG_SetLoopback(ZEQ_HANDLE handle, ZEQ_BOOL loopbackOn)
{
    return WithAdapter(handle, [&](Adapter &a) -> ZEQ_STATUS {
        if (!a.initialised())
            return ZEQ_FAILED_TO_SYNCHRONIZE_DEVICE_VXENG;
        a.setLoopback(loopbackOn != 0);
        return ZEQ_SUCCESS;
    });
}

ZEQ_STATUS ZEQJTAG_CALL JTAG_GetGPIOs(ZEQ_HANDLE handle, ZEQ_BOOL lowerBank, TGpioPins *lowerPins, ZEQ_BOOL upperBank,
                                      TGpioPins *upperPins)
{
    return WithAdapter(handle, [&](Adapter &a) -> ZEQ_STATUS {
        if ((lowerBank && !lowerPins) || (upperBank && !upperPins))
            return ZEQ_NULL_INPUT_OUTPUT_BUFFER_POINTER;
        if (!a.initialised())
            return ZEQ_FAILED_TO_SYNCHRONIZE_DEVICE_VXENG;
        if (lowerBank)
            *lowerPins = PinRecord(a.pins(PinBank::Lower));
        if (upperBank)
            *upperPins = PinRecord(a.pins(PinBank::Upper));
        return ZEQ_SUCCESS;
    });
}

ZEQ_STATUS ZEQJTAG_CALL JTAG_SetGPIOs(ZEQ_HANDLE handle, ZEQ_BOOL lowerBank, const TGpioPins *lowerPins,
                                      ZEQ_BOOL upperBank, const TGpioPins *upperPins)
{
    return WithAdapter(handle, [&](Adapter &a) -> ZEQ_STATUS {
        if ((lowerBank && !lowerPins) || (upperBank && !upperPins))
            return ZEQ_NULL_INPUT_OUTPUT_BUFFER_POINTER;
        if (!a.initialised())
            return ZEQ_FAILED_TO_SYNCHRONIZE_DEVICE_VXENG;
        if (lowerBank)
            a.setPins(PinBank::Lower, PinLevels(*lowerPins));
        if (upperBank)
            a.setPins(PinBank::Upper, PinLevels(*upperPins));
        return ZEQ_SUCCESS;
    });
}

ZEQ_STATUS ZEQJTAG_CALL JTAG_Write(ZEQ_HANDLE handle, ZEQ_BOOL instructionRegister, uint32_t bitCount,
                                   const uint8_t *writeData, uint32_t byteCount, uint32_t tapExitState)
{
    return Scan(handle, instructionRegister,
                {ScanKind::Write, bitCount, writeData, byteCount, tapExitState, true, nullptr, nullptr});
}

ZEQ_STATUS ZEQJTAG_CALL JTAG_Read(ZEQ_HANDLE handle, ZEQ_BOOL instructionRegister, uint32_t bitCount, uint8_t *readData,
                                  uint32_t *bytesRead, uint32_t tapExitState)
{
    return Scan(handle, instructionRegister,
                {ScanKind::Read, bitCount, nullptr, 0, tapExitState, true, readData, bytesRead});
}

ZEQ_STATUS ZEQJTAG_CALL JTAG_WriteRead(ZEQ_HANDLE handle, ZEQ_BOOL instructionRegister, uint32_t bitCount,
                                       const uint8_t *writeData, uint32_t byteCount, uint8_t *readData,
                                       uint32_t *bytesRead, uint32_t tapExitState)
{
    return Scan(handle, instructionRegister,
                {ScanKind::WriteRead, bitCount, writeData, byteCount, tapExitState, true, readData, bytesRead});
}

ZEQ_STATUS ZEQJTAG_CALL JTAG_GenerateClockPulses(ZEQ_HANDLE handle, uint32_t pulseCount)
{
    return WithAdapter(handle, [&](Adapter &a) -> ZEQ_STATUS {
        if (pulseCount < ZEQ_MIN_CLOCK_PULSES || pulseCount > ZEQ_MAX_CLOCK_PULSES)
            return ZEQ_INVALID_NUMBER_CLOCK_PULSES;
        if (!a.initialised())
            return ZEQ_FAILED_TO_SYNCHRONIZE_DEVICE_VXENG;
        a.clockPulses(pulseCount);
        return ZEQ_SUCCESS;
    });
}

ZEQ_STATUS ZEQJTAG_CALL JTAG_ClearCmdSequence(void)
{
    return WithFirstOpened([](Adapter *a) -> ZEQ_STATUS {
        if (!a)
            return ZEQ_DEVICE_NOT_OPENED;
        a->sequence().clear();
        return ZEQ_SUCCESS;
    });
}

ZEQ_STATUS ZEQJTAG_CALL JTAG_ClearDeviceCmdSequence(ZEQ_HANDLE handle)
{
    return WithAdapter(handle, [](Adapter &a) {
        a.sequence().clear();
        return ZEQ_SUCCESS;
    });
}

ZEQ_STATUS ZEQJTAG_CALL JTAG_AddWriteCmd(ZEQ_BOOL instructionRegister, uint32_t bitCount, const uint8_t *writeData,
                                         uint32_t byteCount, uint32_t tapExitState)
{
    return WithFirstOpened([&](Adapter *a) {
        return Queue(a, instructionRegister, {ScanKind::Write, bitCount, writeData, byteCount, tapExitState});
    });
}

ZEQ_STATUS ZEQJTAG_CALL JTAG_AddDeviceWriteCmd(ZEQ_HANDLE handle, ZEQ_BOOL instructionRegister, uint32_t bitCount,
                                               const uint8_t *writeData, uint32_t byteCount, uint32_t tapExitState)
{
    return WithAdapter(handle, [&](Adapter &a) {
        return Queue(&a, instructionRegister, {ScanKind::Write, bitCount, writeData, byteCount, tapExitState});
    });
}

ZEQ_STATUS ZEQJTAG_CALL JTAG_AddReadCmd(ZEQ_BOOL instructionRegister, uint32_t bitCount, uint32_t tapExitState)
{
    return WithFirstOpened([&](Adapter *a) {
        return Queue(a, instructionRegister, {ScanKind::Read, bitCount, nullptr, 0, tapExitState});
    });
}

ZEQ_STATUS ZEQJTAG_CALL JTAG_AddDeviceReadCmd(ZEQ_HANDLE handle, ZEQ_BOOL instructionRegister, uint32_t bitCount,
                                              uint32_t tapExitState)
{
    return WithAdapter(handle, [&](Adapter &a) {
        return Queue(&a, instructionRegister, {ScanKind::Read, bitCount, nullptr, 0, tapExitState});
    });
}

ZEQ_STATUS ZEQJTAG_CALL JTAG_AddWriteReadCmd(ZEQ_BOOL instructionRegister, uint32_t bitCount, const uint8_t *writeData,
                                             uint32_t byteCount, uint32_t tapExitState)
{
    return WithFirstOpened([&](Adapter *a) {
        return Queue(a, instructionRegister, {ScanKind::WriteRead, bitCount, writeData, byteCount, tapExitState});
    });
}

ZEQ_STATUS ZEQJTAG_CALL JTAG_AddDeviceWriteReadCmd(ZEQ_HANDLE handle, ZEQ_BOOL instructionRegister, uint32_t bitCount,
                                                   const uint8_t *writeData, uint32_t byteCount, uint32_t tapExitState)
{
    return WithAdapter(handle, [&](Adapter &a) {
        return Queue(&a, instructionRegister, {ScanKind::WriteRead, bitCount, writeData, byteCount, tapExitState});
    });
}

ZEQ_STATUS ZEQJTAG_CALL JTAG_ExecuteCmdSequence(ZEQ_HANDLE handle, uint8_t *readData, uint32_t *bytesRead)
{
    return WithAdapter(handle, [&](Adapter &a) -> ZEQ_STATUS {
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

ZEQ_STATUS ZEQJTAG_CALL JTAG_GetDllVersion(char *version, uint32_t versionSize)
{
    return WriteText(zeqlib::LibraryVersion, version, versionSize, ZEQ_NULL_DLL_VERSION_BUFFER_POINTER,
                     ZEQ_DLL_VERSION_BUFFER_TOO_SMALL);
}

ZEQ_STATUS ZEQJTAG_CALL JTAG_GetErrorCodeString(const char *languageCode, ZEQ_STATUS statusCode, char *message,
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
    return WriteText(text, message, messageSize, ZEQ_NULL_ERROR_MESSAGE_BUFFER_POINTER,
                     ZEQ_ERROR_MESSAGE_BUFFER_TOO_SMALL);
}

// libzeqjtag's extension: a TMS walk, and scans of any length from 0 bits.

ZEQ_STATUS ZEQJTAG_CALL ZEQX_TmsSequence(ZEQ_HANDLE handle, const uint8_t *tmsLevels, uint32_t count)
{
    return WithAdapter(handle, [&](Adapter &a) -> ZEQ_STATUS {
        if (count < 1 || count > ZEQX_MAX_TMS_CLOCKS)
            return ZEQ_INVALID_NUMBER_CLOCK_PULSES;
        if (!tmsLevels)
            return ZEQ_NULL_WRITE_DATA_BUFFER_POINTER;
        if (!a.initialised())
            return ZEQ_FAILED_TO_SYNCHRONIZE_DEVICE_VXENG;
        std::vector<bool> tms(count);
        for (uint32_t k = 0; k < count; ++k)
            tms[k] = (tmsLevels[k / 8] >> (k % 8)) & 1u;
        a.clockTms(tms);
        return ZEQ_SUCCESS;
    });
}

ZEQ_STATUS ZEQJTAG_CALL ZEQX_Scan(ZEQ_HANDLE handle, ZEQ_BOOL instructionRegister, uint32_t bitCount,
                                  const uint8_t *writeData, uint32_t byteCount, uint8_t *readData, uint32_t *bytesRead,
                                  uint32_t tapExitState)
{
    return WithAdapter(handle, [&](Adapter &a) -> ZEQ_STATUS {
        if (bitCount > ZEQ_MAX_SCAN_BITS)
            return ZEQ_INVALID_NUMBER_BITS;
        if (!writeData && bitCount > 0)
            return ZEQ_NULL_WRITE_DATA_BUFFER_POINTER;
        if (byteCount > ZEQ_MAX_SCAN_BYTES)
            return ZEQ_INVALID_NUMBER_BYTES;
        if (byteCount < ZEQ_BytesForBits(bitCount))
            return ZEQ_NUMBER_BYTES_TOO_SMALL;
        if (readData && !bytesRead)
            return ZEQ_NULL_INPUT_OUTPUT_BUFFER_POINTER;
        const auto exitState = zeqlib::ExitState(tapExitState);
        if (!exitState)
            return ZEQ_INVALID_TAP_CONTROLLER_STATE;
        if (!a.initialised())
            return ZEQ_FAILED_TO_SYNCHRONIZE_DEVICE_VXENG;
        const TapState exit = *exitState;
        const bool ir = instructionRegister != 0;
        if (bitCount == 0) {
            const TapState now = a.link().state();
            if (now == TapState::ShiftDr || now == TapState::ShiftIr)
                return ZEQ_INVALID_NUMBER_BITS;
            a.emptyScan(ir, exit);
            if (bytesRead)
                *bytesRead = 0;
            return ZEQ_SUCCESS;
        }
        const BitVector tdo = a.scan(ir, BitVector::fromBytes(writeData, bitCount), exit, readData != nullptr);
        if (readData) {
            tdo.toBytes(readData);
            *bytesRead = ZEQ_BytesForBits(bitCount);
        }
        return ZEQ_SUCCESS;
    });
}
