// A libzeqjtag that misbehaves on request (HostileScript.h): statuses without
// a name, texts without a zero byte, byte counts far above the buffer,
// negative and huge counts, handles of 0 and -1. It never writes past what
// the contract lets it fill, except where the script asks ExecuteCmdSequence,
// whose buffer size is never passed, to write more.
#include "HostileScript.h"
#include "zeqjtag.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// C linkage keeps the plain names that dlsym looks up, and default visibility exports them even
// when the build hides symbols.
#define HOSTILE_API extern "C" __attribute__((visibility("default")))

namespace {

// The one state behind every entry point. Static storage starts zeroed, which means success and
// plain answers until somebody changes it. Nothing locks it.
HostileScript script;

// A program run as a whole (zeqjtag) cannot reach HostileControl; it sets the
// script's start in ZEQ_HOSTILE instead: "status=77,failOnly=JTAG_Read,...".
void ReadEnvironmentScript()
{
    // The variable is parsed once, on the first call that asks for a status. Later calls leave the
    // script alone, so changes made through HostileControl between calls are kept.
    static bool read = false;
    if (read)
        return;
    read = true;
    const char *text = std::getenv("ZEQ_HOSTILE");
    while (text != nullptr && *text != '\0') {
        const char *end = std::strchr(text, ',');
        // An item runs to the next comma or to the end of the text. After a trailing comma the
        // pointer rests on the zero byte, which ends the loop.
        const std::string item(text, end ? static_cast<std::size_t>(end - text) : std::strlen(text));
        text = end ? end + 1 : nullptr;
        // An item without an equals sign is skipped. Otherwise the first one splits it, so a value
        // may contain more of them.
        const std::size_t equals = item.find('=');
        if (equals == std::string::npos)
            continue;
        const std::string key = item.substr(0, equals);
        const std::string value = item.substr(equals + 1);
        // Base 0 accepts decimal, 0x for hexadecimal and a leading 0 for octal; text that is no
        // number gives 0. "handle=-1" becomes 0xFFFFFFFF here and turns back into -1 in the signed
        // field.
        const auto number = static_cast<std::uint32_t>(std::strtoul(value.c_str(), nullptr, 0));
        // A longer name is cut to 31 characters and a zero byte. Keys not listed in this chain are
        // ignored without notice, so frequency, pinValue and executeBytesWritten cannot be set
        // from the environment.
        if (key == "failOnly")
            std::snprintf(script.failOnly, sizeof script.failOnly, "%s", value.c_str());
        else if (key == "status")
            script.status = number;
        else if (key == "deviceCount")
            script.deviceCount = static_cast<std::int32_t>(number);
        else if (key == "location")
            script.location = static_cast<std::int32_t>(number);
        else if (key == "handle")
            script.handle = static_cast<std::int32_t>(number);
        else if (key == "unterminatedTexts")
            script.unterminatedTexts = static_cast<std::int32_t>(number);
        else if (key == "reportBytes")
            script.reportBytes = static_cast<std::int32_t>(number);
        else if (key == "bytesReported")
            script.bytesReported = number;
        else if (key == "fill")
            script.fill = static_cast<std::uint8_t>(number);
    }
}

// Entry points get their result here, directly or through WithHandle. The name passed in must be
// spelled exactly as a script would write it in failOnly, since the two are compared as text.
ZEQ_STATUS Status(const char *entryPoint)
{
    // Read before anything else is looked at, so that even the first call follows the environment.
    ReadEnvironmentScript();
    ++script.calls;
    // When failOnly is set, a call with another name succeeds whatever status holds; an empty
    // failOnly lets status apply to all of them.
    if (script.failOnly[0] != '\0' && std::strcmp(script.failOnly, entryPoint) != 0)
        return ZEQ_SUCCESS;
    return script.status;
}

ZEQ_STATUS WithHandle(const char *entryPoint, ZEQ_HANDLE handle)
{
    // Recorded before the status is worked out, so a call that is made to fail still shows which
    // handle it was given.
    script.lastHandle = handle;
    return Status(entryPoint);
}

// A text as the script wants it: zero-terminated within size, or filling
// every byte of it.
void WriteText(const char *text, char *buffer, std::uint32_t size)
{
    // A size of 0 has to stop here, because size - 1 below would wrap to a huge number.
    if (buffer == nullptr || size == 0)
        return;
    const std::size_t length = std::strlen(text);
    if (script.unterminatedTexts) {
        // The text starts over when it runs out: with the seven characters of "v6.6.6 ", byte 7 is
        // "v" again. The text must not be empty, as its length is the divisor.
        for (std::uint32_t i = 0; i < size; ++i)
            buffer[i] = text[i % length];
    } else {
        // One byte is kept for the zero. In a buffer of 4, "v6.6.6 " becomes "v6." and its
        // terminator.
        const std::size_t n = length < std::size_t{size} - 1 ? length : std::size_t{size} - 1;
        std::memcpy(buffer, text, n);
        buffer[n] = '\0';
    }
}

std::uint32_t BytesFor(std::uint32_t bits)
{
    // Rounds up to whole bytes: 5 bits need 1 byte and 544 bits need 68. The sum is made in 64
    // bits because adding 7 to a count near the 32-bit limit would wrap to a tiny result.
    return static_cast<std::uint32_t>((std::uint64_t{bits} + 7) / 8);
}

void Report(std::uint32_t *bytesRead, std::uint32_t written)
{
    // Only the reported number is replaced; the bytes have already been written by the caller, so
    // count and data can disagree.
    if (bytesRead != nullptr)
        *bytesRead = script.reportBytes ? script.bytesReported : written;
}

// The blind interrogation's scan: one device, 0x12345679, then the end marker.
void WriteChain(std::uint8_t *data, std::uint32_t bytes)
{
    // The device code is stored lowest byte first, so 79 56 34 12 reads as 0x12345679. The next
    // four bytes are FF 00 00 00 and form the end marker.
    const std::uint8_t chain[] = {0x79, 0x56, 0x34, 0x12, 0xFF};
    std::memset(data, 0, bytes);
    // Copies less than the whole chain when the buffer has fewer than five bytes.
    std::memcpy(data, chain, bytes < sizeof chain ? bytes : sizeof chain);
}

} // namespace

HOSTILE_API HostileScript *HostileControl(void)
{
    // The caller gets the live object and not a copy; the address is good only while the library
    // stays loaded.
    return &script;
}

HOSTILE_API ZEQ_STATUS JTAG_GetNumDevices(int32_t *deviceCount)
{
    const ZEQ_STATUS s = Status("JTAG_GetNumDevices");
    // The out value is written on success only, so after a failure the caller still has whatever
    // it put there.
    if (s == ZEQ_SUCCESS && deviceCount)
        *deviceCount = script.deviceCount;
    return s;
}

HOSTILE_API ZEQ_STATUS JTAG_GetDeviceNameLocID(uint32_t deviceIndex, char *name, uint32_t nameSize, int32_t *locationId)
{
    const ZEQ_STATUS s = Status("JTAG_GetDeviceNameLocID");
    if (s != ZEQ_SUCCESS)
        return s;
    // The sign is tested before the cast: a count of -1 would turn into 4294967295 and accept
    // nearly every index. This refusal applies even when the script asks for success.
    if (script.deviceCount <= 0 || deviceIndex >= static_cast<uint32_t>(script.deviceCount))
        return ZEQ_INVALID_DEVICE_NAME_INDEX;
    WriteText("Hostile device name ", name, nameSize);
    if (locationId)
        *locationId = script.location;
    return s;
}

HOSTILE_API ZEQ_STATUS JTAG_Open(ZEQ_HANDLE *handle)
{
    // On failure the handle receives 0x7777, a value distinct from the handles the tests script,
    // so a console that keeps it is found out.
    const ZEQ_STATUS s = Status("JTAG_Open");
    // A failed open leaves something behind too.
    if (handle)
        *handle = s == ZEQ_SUCCESS ? script.handle : 0x7777;
    return s;
}

HOSTILE_API ZEQ_STATUS JTAG_OpenEx(const char *name, int32_t locationId, ZEQ_HANDLE *handle)
{
    (void)locationId;
    // The console promises a zero byte; strlen runs until it finds one.
    script.lastNameLength = name ? static_cast<int32_t>(std::strlen(name)) : -1;
    // The name was measured before this, so its length is recorded for failing opens as well; a
    // null name is recorded as -1.
    const ZEQ_STATUS s = Status("JTAG_OpenEx");
    if (handle)
        *handle = s == ZEQ_SUCCESS ? script.handle : 0x7777;
    return s;
}

HOSTILE_API ZEQ_STATUS JTAG_Close(ZEQ_HANDLE handle)
{
    return WithHandle("JTAG_Close", handle);
}

HOSTILE_API ZEQ_STATUS JTAG_InitDevice(ZEQ_HANDLE handle, uint32_t clockDivisor)
{
    (void)clockDivisor;
    return WithHandle("JTAG_InitDevice", handle);
}

HOSTILE_API ZEQ_STATUS JTAG_GetClock(uint32_t clockDivisor, int32_t *frequencyHz)
{
    (void)clockDivisor;
    // There is no handle in this call, so lastHandle keeps its earlier value, unlike in
    // JTAG_SetClock.
    const ZEQ_STATUS s = Status("JTAG_GetClock");
    if (s == ZEQ_SUCCESS && frequencyHz)
        *frequencyHz = script.frequency;
    return s;
}

HOSTILE_API ZEQ_STATUS JTAG_SetClock(ZEQ_HANDLE handle, uint32_t clockDivisor, int32_t *frequencyHz)
{
    (void)clockDivisor;
    const ZEQ_STATUS s = WithHandle("JTAG_SetClock", handle);
    if (s == ZEQ_SUCCESS && frequencyHz)
        *frequencyHz = script.frequency;
    return s;
}

HOSTILE_API ZEQ_STATUS JTAG_SetLoopback(ZEQ_HANDLE handle, ZEQ_BOOL loopbackOn)
{
    (void)loopbackOn;
    return WithHandle("JTAG_SetLoopback", handle);
}

HOSTILE_API ZEQ_STATUS JTAG_GetGPIOs(ZEQ_HANDLE handle, ZEQ_BOOL lowerBank, TGpioPins *lowerPins, ZEQ_BOOL upperBank,
                                     TGpioPins *upperPins)
{
    const ZEQ_STATUS s = WithHandle("JTAG_GetGPIOs", handle);
    // The raw value goes into all four pins without being reduced to 0 or 1, so the caller must
    // cope with any non-zero number.
    const TGpioPins pins{script.pinValue, script.pinValue, script.pinValue, script.pinValue};
    // A bank is filled only if its flag is set and its pointer is given; otherwise the caller's
    // pins stay as they were.
    if (s == ZEQ_SUCCESS && lowerBank && lowerPins)
        *lowerPins = pins;
    if (s == ZEQ_SUCCESS && upperBank && upperPins)
        *upperPins = pins;
    return s;
}

HOSTILE_API ZEQ_STATUS JTAG_SetGPIOs(ZEQ_HANDLE handle, ZEQ_BOOL lowerBank, const TGpioPins *lowerPins,
                                     ZEQ_BOOL upperBank, const TGpioPins *upperPins)
{
    (void)lowerBank, (void)lowerPins, (void)upperBank, (void)upperPins;
    return WithHandle("JTAG_SetGPIOs", handle);
}

HOSTILE_API ZEQ_STATUS JTAG_Write(ZEQ_HANDLE handle, ZEQ_BOOL instructionRegister, uint32_t bitCount,
                                  const uint8_t *writeData, uint32_t byteCount, uint32_t tapExitState)
{
    (void)instructionRegister, (void)bitCount, (void)writeData, (void)byteCount, (void)tapExitState;
    return WithHandle("JTAG_Write", handle);
}

HOSTILE_API ZEQ_STATUS JTAG_Read(ZEQ_HANDLE handle, ZEQ_BOOL instructionRegister, uint32_t bitCount, uint8_t *readData,
                                 uint32_t *bytesRead, uint32_t tapExitState)
{
    (void)instructionRegister, (void)tapExitState;
    const ZEQ_STATUS s = WithHandle("JTAG_Read", handle);
    if (s != ZEQ_SUCCESS)
        return s;
    // No buffer size is passed to this call, so the bit count alone decides how much is written:
    // 32 bits fill 4 bytes. The caller must have that much room.
    const std::uint32_t bytes = BytesFor(bitCount);
    if (readData)
        std::memset(readData, script.fill, bytes);
    Report(bytesRead, bytes);
    return s;
}

HOSTILE_API ZEQ_STATUS JTAG_WriteRead(ZEQ_HANDLE handle, ZEQ_BOOL instructionRegister, uint32_t bitCount,
                                      const uint8_t *writeData, uint32_t byteCount, uint8_t *readData,
                                      uint32_t *bytesRead, uint32_t tapExitState)
{
    (void)instructionRegister, (void)writeData, (void)tapExitState;
    const ZEQ_STATUS s = WithHandle("JTAG_WriteRead", handle);
    if (s != ZEQ_SUCCESS)
        return s;
    // The read buffer is as large as the write buffer.
    const std::uint32_t bytes = BytesFor(bitCount) < byteCount ? BytesFor(bitCount) : byteCount;
    // The interrogation's scan is recognised by its length alone. Any other transfer of 544 bits
    // would get the chain too, and other lengths get the fill byte.
    if (readData && bitCount == 544)
        WriteChain(readData, bytes);
    else if (readData)
        std::memset(readData, script.fill, bytes);
    Report(bytesRead, bytes);
    return s;
}

HOSTILE_API ZEQ_STATUS JTAG_GenerateClockPulses(ZEQ_HANDLE handle, uint32_t pulseCount)
{
    (void)pulseCount;
    return WithHandle("JTAG_GenerateClockPulses", handle);
}

HOSTILE_API ZEQ_STATUS JTAG_ClearCmdSequence(void)
{
    // Takes no handle, so only the status and the call counter are involved. The same holds for
    // the Add calls without "Device" in their name, which queue nothing.
    return Status("JTAG_ClearCmdSequence");
}

HOSTILE_API ZEQ_STATUS JTAG_ClearDeviceCmdSequence(ZEQ_HANDLE handle)
{
    return WithHandle("JTAG_ClearDeviceCmdSequence", handle);
}

HOSTILE_API ZEQ_STATUS JTAG_AddWriteCmd(ZEQ_BOOL instructionRegister, uint32_t bitCount, const uint8_t *writeData,
                                        uint32_t byteCount, uint32_t tapExitState)
{
    (void)instructionRegister, (void)bitCount, (void)writeData, (void)byteCount, (void)tapExitState;
    return Status("JTAG_AddWriteCmd");
}

HOSTILE_API ZEQ_STATUS JTAG_AddDeviceWriteCmd(ZEQ_HANDLE handle, ZEQ_BOOL instructionRegister, uint32_t bitCount,
                                              const uint8_t *writeData, uint32_t byteCount, uint32_t tapExitState)
{
    (void)instructionRegister, (void)bitCount, (void)writeData, (void)byteCount, (void)tapExitState;
    return WithHandle("JTAG_AddDeviceWriteCmd", handle);
}

HOSTILE_API ZEQ_STATUS JTAG_AddReadCmd(ZEQ_BOOL instructionRegister, uint32_t bitCount, uint32_t tapExitState)
{
    (void)instructionRegister, (void)bitCount, (void)tapExitState;
    return Status("JTAG_AddReadCmd");
}

HOSTILE_API ZEQ_STATUS JTAG_AddDeviceReadCmd(ZEQ_HANDLE handle, ZEQ_BOOL instructionRegister, uint32_t bitCount,
                                             uint32_t tapExitState)
{
    (void)instructionRegister, (void)bitCount, (void)tapExitState;
    return WithHandle("JTAG_AddDeviceReadCmd", handle);
}

HOSTILE_API ZEQ_STATUS JTAG_AddWriteReadCmd(ZEQ_BOOL instructionRegister, uint32_t bitCount, const uint8_t *writeData,
                                            uint32_t byteCount, uint32_t tapExitState)
{
    (void)instructionRegister, (void)bitCount, (void)writeData, (void)byteCount, (void)tapExitState;
    return Status("JTAG_AddWriteReadCmd");
}

HOSTILE_API ZEQ_STATUS JTAG_AddDeviceWriteReadCmd(ZEQ_HANDLE handle, ZEQ_BOOL instructionRegister, uint32_t bitCount,
                                                  const uint8_t *writeData, uint32_t byteCount, uint32_t tapExitState)
{
    (void)instructionRegister, (void)bitCount, (void)writeData, (void)byteCount, (void)tapExitState;
    return WithHandle("JTAG_AddDeviceWriteReadCmd", handle);
}

HOSTILE_API ZEQ_STATUS JTAG_ExecuteCmdSequence(ZEQ_HANDLE handle, uint8_t *readData, uint32_t *bytesRead)
{
    const ZEQ_STATUS s = WithHandle("JTAG_ExecuteCmdSequence", handle);
    if (s != ZEQ_SUCCESS)
        return s;
    // The amount comes from the script and ignores anything queued before. It can exceed the
    // caller's buffer on purpose; 0 writes nothing.
    if (readData)
        std::memset(readData, script.fill, script.executeBytesWritten);
    // Without reportBytes the caller is told the true amount, even when that is more than its
    // buffer holds.
    Report(bytesRead, script.executeBytesWritten);
    return s;
}

HOSTILE_API ZEQ_STATUS JTAG_GetDllVersion(char *version, uint32_t versionSize)
{
    const ZEQ_STATUS s = Status("JTAG_GetDllVersion");
    if (s == ZEQ_SUCCESS)
        WriteText("v6.6.6 ", version, versionSize);
    return s;
}

HOSTILE_API ZEQ_STATUS JTAG_GetErrorCodeString(const char *languageCode, ZEQ_STATUS statusCode, char *message,
                                               uint32_t messageSize)
{
    (void)languageCode, (void)statusCode;
    // Neither the language nor the code changes the answer: any code gets the same message, as
    // long as this call itself is not scripted to fail.
    const ZEQ_STATUS s = Status("JTAG_GetErrorCodeString");
    if (s == ZEQ_SUCCESS)
        WriteText("Hostile message ", message, messageSize);
    return s;
}
