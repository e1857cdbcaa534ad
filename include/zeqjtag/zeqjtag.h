/*
 * zeqjtag.h - the C contract of libzeqjtag, the ZW4402D USB-to-JTAG adapter
 * library: 26 entry points, every one returning a ZEQ_STATUS (0 = success).
 *
 * Conventions shared by every entry point:
 *  - Integers are 32 bits wide. Handles, location identifiers, device counts
 *    and frequencies are signed; divisors, bit and byte counts, pulse counts,
 *    TAP exit states and status codes are unsigned.
 *  - ZEQ_BOOL: the caller passes ZEQ_TRUE (all bits set) or ZEQ_FALSE (0);
 *    a value the library writes is true when it is not 0.
 *  - Register flag: true selects the instruction register, false the data
 *    register.
 *  - TAP exit state: ZEQ_TAP_TEST_LOGIC_RESET (1) to ZEQ_TAP_SHIFT_IR (6).
 *  - Scan data: bit 0 of byte 0 goes first on the wire. n bits fill
 *    (n + 7) / 8 bytes and a read never writes more than that;
 *    JTAG_ExecuteCmdSequence returns at most ZEQ_EXECUTE_BUFFER_SIZE bytes.
 *  - A successful open writes a non-zero handle; 0 means no device.
 *  - Text the library writes ends with a zero byte within the size given.
 *
 * A program that loads the library at run time defines
 * ZEQJTAG_DYNAMIC_BINDING before including this header: it then gets the
 * function types and the list of names, but no prototypes, so it may name its
 * own function pointers after the entry points.
 */
#ifndef ZEQJTAG_H
#define ZEQJTAG_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef uint32_t ZEQ_STATUS;
typedef uint32_t ZEQ_BOOL;
typedef int32_t ZEQ_HANDLE;

/* The calling convention of every entry point: adapter libraries built for
 * 32-bit Windows export stdcall functions (WINAPI) under undecorated names;
 * 64-bit Windows and the other platforms have one convention. */
#if defined(_WIN32) && !defined(_WIN64)
#define ZEQJTAG_CALL __stdcall
#else
#define ZEQJTAG_CALL
#endif

#define ZEQ_TRUE ((ZEQ_BOOL)0xFFFFFFFFu)
#define ZEQ_FALSE ((ZEQ_BOOL)0u)

/* The pins of one general-purpose bank, pin 1 first. */
typedef struct TGpioPins {
    ZEQ_BOOL Pin1;
    ZEQ_BOOL Pin2;
    ZEQ_BOOL Pin3;
    ZEQ_BOOL Pin4;
} TGpioPins;

/* TAP controller state in which a scan ends. */
enum {
    ZEQ_TAP_TEST_LOGIC_RESET = 1,
    ZEQ_TAP_RUN_TEST_IDLE = 2,
    ZEQ_TAP_PAUSE_DR = 3,
    ZEQ_TAP_PAUSE_IR = 4,
    ZEQ_TAP_SHIFT_DR = 5,
    ZEQ_TAP_SHIFT_IR = 6
};

/* The status codes, as X(code, name): the one list from which the enum, the
 * console's status names and the library's messages are made. 6..19 and
 * everything above 47 are unused. */
#define ZEQ_STATUS_LIST(X)                        \
    X(0, ZEQ_SUCCESS)                             \
    X(1, ZEQ_INVALID_HANDLE)                      \
    X(2, ZEQ_DEVICE_NOT_FOUND)                    \
    X(3, ZEQ_DEVICE_NOT_OPENED)                   \
    X(4, ZEQ_IO_ERROR)                            \
    X(5, ZEQ_INSUFFICIENT_RESOURCES)              \
    X(20, ZEQ_FAILED_TO_COMPLETE_COMMAND)         \
    X(21, ZEQ_FAILED_TO_SYNCHRONIZE_DEVICE_VXENG) \
    X(22, ZEQ_INVALID_DEVICE_NAME_INDEX)          \
    X(23, ZEQ_NULL_DEVICE_NAME_BUFFER_POINTER)    \
    X(24, ZEQ_DEVICE_NAME_BUFFER_TOO_SMALL)       \
    X(25, ZEQ_INVALID_DEVICE_NAME)                \
    X(26, ZEQ_INVALID_LOCATION_ID)                \
    X(27, ZEQ_DEVICE_IN_USE)                      \
    X(28, ZEQ_TOO_MANY_DEVICES)                   \
    X(29, ZEQ_INVALID_CLOCK_DIVISOR)              \
    X(30, ZEQ_NULL_INPUT_OUTPUT_BUFFER_POINTER)   \
    X(31, ZEQ_INVALID_NUMBER_BITS)                \
    X(32, ZEQ_NULL_WRITE_DATA_BUFFER_POINTER)     \
    X(33, ZEQ_INVALID_NUMBER_BYTES)               \
    X(34, ZEQ_NUMBER_BYTES_TOO_SMALL)             \
    X(35, ZEQ_INVALID_TAP_CONTROLLER_STATE)       \
    X(36, ZEQ_NULL_READ_DATA_BUFFER_POINTER)      \
    X(37, ZEQ_COMMAND_SEQUENCE_BUFFER_FULL)       \
    X(38, ZEQ_NULL_READ_CMDS_DATA_BUFFER_POINTER) \
    X(39, ZEQ_NO_COMMAND_SEQUENCE)                \
    X(40, ZEQ_INVALID_NUMBER_CLOCK_PULSES)        \
    X(41, ZEQ_NULL_DLL_VERSION_BUFFER_POINTER)    \
    X(42, ZEQ_DLL_VERSION_BUFFER_TOO_SMALL)       \
    X(43, ZEQ_NULL_LANGUAGE_CODE_BUFFER_POINTER)  \
    X(44, ZEQ_NULL_ERROR_MESSAGE_BUFFER_POINTER)  \
    X(45, ZEQ_ERROR_MESSAGE_BUFFER_TOO_SMALL)     \
    X(46, ZEQ_INVALID_LANGUAGE_CODE)              \
    X(47, ZEQ_INVALID_STATUS_CODE)

#define ZEQ_STATUS_ENUMERATOR(code, name) name = code,
enum { ZEQ_STATUS_LIST(ZEQ_STATUS_ENUMERATOR) };
#undef ZEQ_STATUS_ENUMERATOR

/* Buffer sizes the console passes. */
#define ZEQ_DEVICE_NAME_BUFFER_SIZE 50
#define ZEQ_DLL_VERSION_BUFFER_SIZE 10
#define ZEQ_ERROR_MESSAGE_BUFFER_SIZE 128
#define ZEQ_EXECUTE_BUFFER_SIZE 131072

/* The limits of the arguments, inclusive. Plain decimal numbers, so that they
 * can also be written into texts with the preprocessor's # operator. */
#define ZEQ_MIN_SCAN_BITS 2
#define ZEQ_MAX_SCAN_BITS 524280 /* 65535 bytes' worth */
#define ZEQ_MAX_SCAN_BYTES 65535
#define ZEQ_MAX_CLOCK_DIVISOR 65535
#define ZEQ_MIN_CLOCK_PULSES 1
#define ZEQ_MAX_CLOCK_PULSES 2000000000

/* The bytes that bitCount scan bits fill: (bitCount + 7) / 8, without
 * wrapping for counts near 2^32. */
static inline uint32_t ZEQ_BytesForBits(uint32_t bitCount)
{
    return (uint32_t)(((uint64_t)bitCount + 7u) / 8u);
}

/*
 * Each entry point below names the statuses it returns besides ZEQ_SUCCESS.
 * Its checks run in the order given; the first that fails is returned, and a
 * failed call writes nothing. Besides those, every entry point that takes a
 * handle or works on the adapters may return ZEQ_INSUFFICIENT_RESOURCES when
 * memory runs out, and ZEQ_IO_ERROR while the adapter's remote target is lost
 * (until JTAG_Close).
 */

/* Number of adapters on the bus.
 * Returns ZEQ_IO_ERROR if the adapters' configuration could not be read,
 * ZEQ_NULL_INPUT_OUTPUT_BUFFER_POINTER if deviceCount is null. */
typedef ZEQ_STATUS ZEQJTAG_CALL JTAG_GetNumDevices_fn(int32_t *deviceCount);
/* Name (zero-terminated, within nameSize) and location of adapter deviceIndex.
 * Returns ZEQ_IO_ERROR if the configuration could not be read,
 * ZEQ_INVALID_DEVICE_NAME_INDEX if there is no such adapter,
 * ZEQ_NULL_DEVICE_NAME_BUFFER_POINTER, ZEQ_DEVICE_NAME_BUFFER_TOO_SMALL,
 * ZEQ_NULL_INPUT_OUTPUT_BUFFER_POINTER if locationId is null. */
typedef ZEQ_STATUS ZEQJTAG_CALL JTAG_GetDeviceNameLocID_fn(uint32_t deviceIndex, char *name, uint32_t nameSize,
                                                           int32_t *locationId);
/* Opens the first adapter not in use.
 * Returns ZEQ_IO_ERROR if the configuration could not be read,
 * ZEQ_NULL_INPUT_OUTPUT_BUFFER_POINTER if handle is null,
 * ZEQ_DEVICE_NOT_FOUND if there are no adapters or a remote target does not
 * answer, ZEQ_DEVICE_IN_USE if all are open, ZEQ_INSUFFICIENT_RESOURCES when
 * no handles are left. */
typedef ZEQ_STATUS ZEQJTAG_CALL JTAG_Open_fn(ZEQ_HANDLE *handle);
/* Opens the adapter with this name and location.
 * Returns ZEQ_IO_ERROR if the configuration could not be read,
 * ZEQ_NULL_DEVICE_NAME_BUFFER_POINTER, ZEQ_NULL_INPUT_OUTPUT_BUFFER_POINTER
 * if handle is null, ZEQ_INVALID_DEVICE_NAME, ZEQ_INVALID_LOCATION_ID if the
 * named adapter has another location, ZEQ_DEVICE_IN_USE,
 * ZEQ_DEVICE_NOT_FOUND if its remote target does not answer,
 * ZEQ_INSUFFICIENT_RESOURCES when no handles are left. */
typedef ZEQ_STATUS ZEQJTAG_CALL JTAG_OpenEx_fn(const char *name, int32_t locationId, ZEQ_HANDLE *handle);
/* Closes an open adapter, also one whose remote target was lost.
 * Returns ZEQ_INVALID_HANDLE. */
typedef ZEQ_STATUS ZEQJTAG_CALL JTAG_Close_fn(ZEQ_HANDLE handle);
/* Sets the clock divisor, drives every pin low, loop-back off, every TAP to Test-Logic-Reset.
 * Returns ZEQ_INVALID_HANDLE, ZEQ_INVALID_CLOCK_DIVISOR above
 * ZEQ_MAX_CLOCK_DIVISOR. */
typedef ZEQ_STATUS ZEQJTAG_CALL JTAG_InitDevice_fn(ZEQ_HANDLE handle, uint32_t clockDivisor);
/* Frequency in Hz that a divisor gives; needs no adapter.
 * Returns ZEQ_INVALID_CLOCK_DIVISOR above ZEQ_MAX_CLOCK_DIVISOR,
 * ZEQ_NULL_INPUT_OUTPUT_BUFFER_POINTER if frequencyHz is null. */
typedef ZEQ_STATUS ZEQJTAG_CALL JTAG_GetClock_fn(uint32_t clockDivisor, int32_t *frequencyHz);
/* Sets the clock divisor and reports the frequency it gives.
 * Returns ZEQ_INVALID_HANDLE, ZEQ_INVALID_CLOCK_DIVISOR above
 * ZEQ_MAX_CLOCK_DIVISOR, ZEQ_NULL_INPUT_OUTPUT_BUFFER_POINTER if frequencyHz
 * is null. */
typedef ZEQ_STATUS ZEQJTAG_CALL JTAG_SetClock_fn(ZEQ_HANDLE handle, uint32_t clockDivisor, int32_t *frequencyHz);
/* Switches TDI-to-TDO loop-back on or off.
 * Returns ZEQ_INVALID_HANDLE, ZEQ_FAILED_TO_SYNCHRONIZE_DEVICE_VXENG if the
 * adapter has not been initialised since it was opened. */
typedef ZEQ_STATUS ZEQJTAG_CALL JTAG_SetLoopback_fn(ZEQ_HANDLE handle, ZEQ_BOOL loopbackOn);
/* Reads the pins of each bank whose flag is true.
 * Returns ZEQ_INVALID_HANDLE, ZEQ_NULL_INPUT_OUTPUT_BUFFER_POINTER if a bank
 * asked for has a null record, ZEQ_FAILED_TO_SYNCHRONIZE_DEVICE_VXENG if not
 * initialised. */
typedef ZEQ_STATUS ZEQJTAG_CALL JTAG_GetGPIOs_fn(ZEQ_HANDLE handle, ZEQ_BOOL lowerBank, TGpioPins *lowerPins,
                                                 ZEQ_BOOL upperBank, TGpioPins *upperPins);
/* Drives the pins of each bank whose flag is true.
 * Returns ZEQ_INVALID_HANDLE, ZEQ_NULL_INPUT_OUTPUT_BUFFER_POINTER if a bank
 * asked for has a null record, ZEQ_FAILED_TO_SYNCHRONIZE_DEVICE_VXENG if not
 * initialised. */
typedef ZEQ_STATUS ZEQJTAG_CALL JTAG_SetGPIOs_fn(ZEQ_HANDLE handle, ZEQ_BOOL lowerBank, const TGpioPins *lowerPins,
                                                 ZEQ_BOOL upperBank, const TGpioPins *upperPins);
/* Shifts bitCount bits of writeData into a register, then moves to tapExitState.
 * Returns ZEQ_INVALID_HANDLE, ZEQ_INVALID_NUMBER_BITS outside
 * ZEQ_MIN_SCAN_BITS..ZEQ_MAX_SCAN_BITS, ZEQ_NULL_WRITE_DATA_BUFFER_POINTER,
 * ZEQ_INVALID_NUMBER_BYTES above ZEQ_MAX_SCAN_BYTES,
 * ZEQ_NUMBER_BYTES_TOO_SMALL for the bits, ZEQ_INVALID_TAP_CONTROLLER_STATE,
 * ZEQ_FAILED_TO_SYNCHRONIZE_DEVICE_VXENG if not initialised. */
typedef ZEQ_STATUS ZEQJTAG_CALL JTAG_Write_fn(ZEQ_HANDLE handle, ZEQ_BOOL instructionRegister, uint32_t bitCount,
                                              const uint8_t *writeData, uint32_t byteCount, uint32_t tapExitState);
/* Shifts bitCount bits out of a register (shifting ones in) into readData.
 * Returns ZEQ_INVALID_HANDLE, ZEQ_INVALID_NUMBER_BITS outside
 * ZEQ_MIN_SCAN_BITS..ZEQ_MAX_SCAN_BITS, ZEQ_NULL_READ_DATA_BUFFER_POINTER,
 * ZEQ_NULL_INPUT_OUTPUT_BUFFER_POINTER if bytesRead is null,
 * ZEQ_INVALID_TAP_CONTROLLER_STATE, ZEQ_FAILED_TO_SYNCHRONIZE_DEVICE_VXENG if
 * not initialised. */
typedef ZEQ_STATUS ZEQJTAG_CALL JTAG_Read_fn(ZEQ_HANDLE handle, ZEQ_BOOL instructionRegister, uint32_t bitCount,
                                             uint8_t *readData, uint32_t *bytesRead, uint32_t tapExitState);
/* Shifts writeData in and the register's old bits out into readData (byteCount bytes) in one scan.
 * Returns the statuses of JTAG_Write's checks, then those of JTAG_Read's
 * buffers, then ZEQ_INVALID_TAP_CONTROLLER_STATE and
 * ZEQ_FAILED_TO_SYNCHRONIZE_DEVICE_VXENG. */
typedef ZEQ_STATUS ZEQJTAG_CALL JTAG_WriteRead_fn(ZEQ_HANDLE handle, ZEQ_BOOL instructionRegister, uint32_t bitCount,
                                                  const uint8_t *writeData, uint32_t byteCount, uint8_t *readData,
                                                  uint32_t *bytesRead, uint32_t tapExitState);
/* Pulses TCK with TMS low in the current TAP state.
 * Returns ZEQ_INVALID_HANDLE, ZEQ_INVALID_NUMBER_CLOCK_PULSES outside
 * ZEQ_MIN_CLOCK_PULSES..ZEQ_MAX_CLOCK_PULSES,
 * ZEQ_FAILED_TO_SYNCHRONIZE_DEVICE_VXENG if not initialised. */
typedef ZEQ_STATUS ZEQJTAG_CALL JTAG_GenerateClockPulses_fn(ZEQ_HANDLE handle, uint32_t pulseCount);
/* Empties the command sequence of the first adapter opened.
 * Returns ZEQ_DEVICE_NOT_OPENED if no adapter is open. */
typedef ZEQ_STATUS ZEQJTAG_CALL JTAG_ClearCmdSequence_fn(void);
/* Empties the command sequence of one adapter.
 * Returns ZEQ_INVALID_HANDLE. */
typedef ZEQ_STATUS ZEQJTAG_CALL JTAG_ClearDeviceCmdSequence_fn(ZEQ_HANDLE handle);
/* Queues a write on the first adapter opened.
 * Returns ZEQ_DEVICE_NOT_OPENED if no adapter is open, then the scan checks
 * of JTAG_Write up to ZEQ_INVALID_TAP_CONTROLLER_STATE, then
 * ZEQ_COMMAND_SEQUENCE_BUFFER_FULL if the sequence would return more than
 * ZEQ_EXECUTE_BUFFER_SIZE bytes or hold too much write data. */
typedef ZEQ_STATUS ZEQJTAG_CALL JTAG_AddWriteCmd_fn(ZEQ_BOOL instructionRegister, uint32_t bitCount,
                                                    const uint8_t *writeData, uint32_t byteCount,
                                                    uint32_t tapExitState);
/* Queues a write on one adapter.
 * Returns ZEQ_INVALID_HANDLE, then as JTAG_AddWriteCmd. */
typedef ZEQ_STATUS ZEQJTAG_CALL JTAG_AddDeviceWriteCmd_fn(ZEQ_HANDLE handle, ZEQ_BOOL instructionRegister,
                                                          uint32_t bitCount, const uint8_t *writeData,
                                                          uint32_t byteCount, uint32_t tapExitState);
/* Queues a read on the first adapter opened.
 * Returns ZEQ_DEVICE_NOT_OPENED if no adapter is open,
 * ZEQ_INVALID_NUMBER_BITS, ZEQ_INVALID_TAP_CONTROLLER_STATE,
 * ZEQ_COMMAND_SEQUENCE_BUFFER_FULL. */
typedef ZEQ_STATUS ZEQJTAG_CALL JTAG_AddReadCmd_fn(ZEQ_BOOL instructionRegister, uint32_t bitCount,
                                                   uint32_t tapExitState);
/* Queues a read on one adapter.
 * Returns ZEQ_INVALID_HANDLE, then as JTAG_AddReadCmd. */
typedef ZEQ_STATUS ZEQJTAG_CALL JTAG_AddDeviceReadCmd_fn(ZEQ_HANDLE handle, ZEQ_BOOL instructionRegister,
                                                         uint32_t bitCount, uint32_t tapExitState);
/* Queues a write-read on the first adapter opened.
 * Returns as JTAG_AddWriteCmd. */
typedef ZEQ_STATUS ZEQJTAG_CALL JTAG_AddWriteReadCmd_fn(ZEQ_BOOL instructionRegister, uint32_t bitCount,
                                                        const uint8_t *writeData, uint32_t byteCount,
                                                        uint32_t tapExitState);
/* Queues a write-read on one adapter.
 * Returns ZEQ_INVALID_HANDLE, then as JTAG_AddWriteCmd. */
typedef ZEQ_STATUS ZEQJTAG_CALL JTAG_AddDeviceWriteReadCmd_fn(ZEQ_HANDLE handle, ZEQ_BOOL instructionRegister,
                                                              uint32_t bitCount, const uint8_t *writeData,
                                                              uint32_t byteCount, uint32_t tapExitState);
/* Runs the queued commands; readData (ZEQ_EXECUTE_BUFFER_SIZE bytes) gets the bytes read.
 * Returns ZEQ_INVALID_HANDLE, ZEQ_NULL_READ_CMDS_DATA_BUFFER_POINTER,
 * ZEQ_NULL_INPUT_OUTPUT_BUFFER_POINTER if bytesRead is null,
 * ZEQ_FAILED_TO_SYNCHRONIZE_DEVICE_VXENG if not initialised,
 * ZEQ_NO_COMMAND_SEQUENCE if nothing is queued. */
typedef ZEQ_STATUS ZEQJTAG_CALL JTAG_ExecuteCmdSequence_fn(ZEQ_HANDLE handle, uint8_t *readData, uint32_t *bytesRead);
/* The library's version text.
 * Returns ZEQ_NULL_DLL_VERSION_BUFFER_POINTER, ZEQ_DLL_VERSION_BUFFER_TOO_SMALL. */
typedef ZEQ_STATUS ZEQJTAG_CALL JTAG_GetDllVersion_fn(char *version, uint32_t versionSize);
/* The library's message for a status code, in the language given ("EN").
 * Returns ZEQ_NULL_LANGUAGE_CODE_BUFFER_POINTER, ZEQ_INVALID_LANGUAGE_CODE,
 * ZEQ_INVALID_STATUS_CODE for a code not in ZEQ_STATUS_LIST,
 * ZEQ_NULL_ERROR_MESSAGE_BUFFER_POINTER, ZEQ_ERROR_MESSAGE_BUFFER_TOO_SMALL. */
typedef ZEQ_STATUS ZEQJTAG_CALL JTAG_GetErrorCodeString_fn(const char *languageCode, ZEQ_STATUS statusCode,
                                                           char *message, uint32_t messageSize);

/* The 26 entry points, in the order a loader resolves and checks them. */
#define ZEQJTAG_ENTRY_POINTS(X)    \
    X(JTAG_GetNumDevices)          \
    X(JTAG_GetDeviceNameLocID)     \
    X(JTAG_Open)                   \
    X(JTAG_OpenEx)                 \
    X(JTAG_Close)                  \
    X(JTAG_InitDevice)             \
    X(JTAG_GetClock)               \
    X(JTAG_SetClock)               \
    X(JTAG_SetLoopback)            \
    X(JTAG_GetGPIOs)               \
    X(JTAG_SetGPIOs)               \
    X(JTAG_Write)                  \
    X(JTAG_Read)                   \
    X(JTAG_WriteRead)              \
    X(JTAG_GenerateClockPulses)    \
    X(JTAG_ClearCmdSequence)       \
    X(JTAG_ClearDeviceCmdSequence) \
    X(JTAG_AddWriteCmd)            \
    X(JTAG_AddDeviceWriteCmd)      \
    X(JTAG_AddReadCmd)             \
    X(JTAG_AddDeviceReadCmd)       \
    X(JTAG_AddWriteReadCmd)        \
    X(JTAG_AddDeviceWriteReadCmd)  \
    X(JTAG_ExecuteCmdSequence)     \
    X(JTAG_GetDllVersion)          \
    X(JTAG_GetErrorCodeString)

/*
 * libzeqjtag's own extension: two calls that are not among the 26 and that
 * other adapter libraries need not have. A caller looks them up by name
 * and does without them when they are missing; libzeqjtag exports them
 * beside the 26. They do what the 26 cannot without side effects: walk the
 * TAP along any path, and scan fewer than ZEQ_MIN_SCAN_BITS bits.
 */

#define ZEQX_MAX_TMS_CLOCKS 524280 /* 65535 bytes' worth */

/* Clocks count times with TDI high, TMS of clock k at bit k % 8 of byte
 * k / 8, and leaves the TAP where that walk ends.
 * Returns ZEQ_INVALID_HANDLE, ZEQ_INVALID_NUMBER_CLOCK_PULSES outside
 * 1..ZEQX_MAX_TMS_CLOCKS, ZEQ_NULL_WRITE_DATA_BUFFER_POINTER,
 * ZEQ_FAILED_TO_SYNCHRONIZE_DEVICE_VXENG if not initialised. */
typedef ZEQ_STATUS ZEQJTAG_CALL ZEQX_TmsSequence_fn(ZEQ_HANDLE handle, const uint8_t *tmsLevels, uint32_t count);
/* JTAG_WriteRead for 0 to ZEQ_MAX_SCAN_BITS bits; readData null reads
 * nothing (bytesRead may then be null too), and writeData may be null for 0
 * bits. A 0-bit scan passes Capture and goes straight to Exit1, with no
 * Shift clock; it cannot start in a Shift state.
 * Returns ZEQ_INVALID_HANDLE, ZEQ_INVALID_NUMBER_BITS above
 * ZEQ_MAX_SCAN_BITS or 0 bits in a Shift state,
 * ZEQ_NULL_WRITE_DATA_BUFFER_POINTER, ZEQ_INVALID_NUMBER_BYTES above
 * ZEQ_MAX_SCAN_BYTES, ZEQ_NUMBER_BYTES_TOO_SMALL for the bits,
 * ZEQ_NULL_INPUT_OUTPUT_BUFFER_POINTER if readData is given without
 * bytesRead, ZEQ_INVALID_TAP_CONTROLLER_STATE,
 * ZEQ_FAILED_TO_SYNCHRONIZE_DEVICE_VXENG if not initialised. */
typedef ZEQ_STATUS ZEQJTAG_CALL ZEQX_Scan_fn(ZEQ_HANDLE handle, ZEQ_BOOL instructionRegister, uint32_t bitCount,
                                             const uint8_t *writeData, uint32_t byteCount, uint8_t *readData,
                                             uint32_t *bytesRead, uint32_t tapExitState);

/* The extension's names, which libzeqjtag exports beside the 26. */
#define ZEQX_ENTRY_POINTS(X) \
    X(ZEQX_TmsSequence)      \
    X(ZEQX_Scan)

#ifndef ZEQJTAG_DYNAMIC_BINDING
#if defined(ZEQJTAG_BUILDING_LIBRARY) && !defined(_WIN32)
#define ZEQJTAG_API __attribute__((visibility("default")))
#else
#define ZEQJTAG_API
#endif
#define ZEQJTAG_DECLARE_PROTOTYPE(name) ZEQJTAG_API name##_fn name;
ZEQJTAG_ENTRY_POINTS(ZEQJTAG_DECLARE_PROTOTYPE)
ZEQX_ENTRY_POINTS(ZEQJTAG_DECLARE_PROTOTYPE)
#undef ZEQJTAG_DECLARE_PROTOTYPE
#endif

#ifdef __cplusplus
}
#endif

#endif /* ZEQJTAG_H */
