#include "api/StatusText.h"

#include "zeqjtag.h"

#define ZEQ_TEXT_OF(number) #number
#define ZEQ_TEXT(number) ZEQ_TEXT_OF(number)

namespace zeqlib {

namespace {

// The English sentence for each status of the contract's list, by code.
constexpr const char *Message(std::uint32_t status)
{
    switch (status) {
    case ZEQ_SUCCESS:
        return "The function completed successfully.";
    case ZEQ_INVALID_HANDLE:
        return "The handle does not belong to an open device.";
    case ZEQ_DEVICE_NOT_FOUND:
        return "No ZW4402D device was found.";
    case ZEQ_DEVICE_NOT_OPENED:
        return "No device is open: call JTAG_Open or JTAG_OpenEx first.";
    case ZEQ_IO_ERROR:
        return "The devices could not be read: an input/output error occurred (for the simulator, check its "
               "configuration file).";
    case ZEQ_INSUFFICIENT_RESOURCES:
        return "There is not enough memory or there are no handles left to do this.";
    case ZEQ_FAILED_TO_COMPLETE_COMMAND:
        return "The device did not complete the command.";
    case ZEQ_FAILED_TO_SYNCHRONIZE_DEVICE_VXENG:
        return "The device has not been initialised since it was opened: call JTAG_InitDevice first.";
    case ZEQ_INVALID_DEVICE_NAME_INDEX:
        return "There is no device with this index.";
    case ZEQ_NULL_DEVICE_NAME_BUFFER_POINTER:
        return "The device name buffer pointer is null.";
    case ZEQ_DEVICE_NAME_BUFFER_TOO_SMALL:
        return "The device name buffer is too small for the name and its terminating zero.";
    case ZEQ_INVALID_DEVICE_NAME:
        return "No device has this name.";
    case ZEQ_INVALID_LOCATION_ID:
        return "The device with this name has another location identifier.";
    case ZEQ_DEVICE_IN_USE:
        return "The device is already in use.";
    case ZEQ_TOO_MANY_DEVICES:
        return "Too many devices are attached.";
    case ZEQ_INVALID_CLOCK_DIVISOR:
        return "The clock divisor must be between 0 and " ZEQ_TEXT(ZEQ_MAX_CLOCK_DIVISOR) ".";
    case ZEQ_NULL_INPUT_OUTPUT_BUFFER_POINTER:
        return "A pointer to an input or output value is null.";
    case ZEQ_INVALID_NUMBER_BITS:
        return "The number of bits must be between " ZEQ_TEXT(ZEQ_MIN_SCAN_BITS) " and " ZEQ_TEXT(
            ZEQ_MAX_SCAN_BITS) ".";
    case ZEQ_NULL_WRITE_DATA_BUFFER_POINTER:
        return "The write data buffer pointer is null.";
    case ZEQ_INVALID_NUMBER_BYTES:
        return "The number of bytes must be at most " ZEQ_TEXT(ZEQ_MAX_SCAN_BYTES) ".";
    case ZEQ_NUMBER_BYTES_TOO_SMALL:
        return "The number of bytes is too small for the number of bits.";
    case ZEQ_INVALID_TAP_CONTROLLER_STATE:
        return "The TAP controller exit state must be between 1 and 6.";
    case ZEQ_NULL_READ_DATA_BUFFER_POINTER:
        return "The read data buffer pointer is null.";
    case ZEQ_COMMAND_SEQUENCE_BUFFER_FULL:
        return "The command sequence is full: it may return at most " ZEQ_TEXT(
            ZEQ_EXECUTE_BUFFER_SIZE) " bytes of read data.";
    case ZEQ_NULL_READ_CMDS_DATA_BUFFER_POINTER:
        return "The buffer pointer for the command sequence's read data is null.";
    case ZEQ_NO_COMMAND_SEQUENCE:
        return "There is no command sequence to execute: add commands first.";
    case ZEQ_INVALID_NUMBER_CLOCK_PULSES:
        return "The number of clock pulses must be between " ZEQ_TEXT(ZEQ_MIN_CLOCK_PULSES) " and " ZEQ_TEXT(
            ZEQ_MAX_CLOCK_PULSES) ".";
    case ZEQ_NULL_DLL_VERSION_BUFFER_POINTER:
        return "The version buffer pointer is null.";
    case ZEQ_DLL_VERSION_BUFFER_TOO_SMALL:
        return "The version buffer is too small for the version and its terminating zero.";
    case ZEQ_NULL_LANGUAGE_CODE_BUFFER_POINTER:
        return "The language code pointer is null.";
    case ZEQ_NULL_ERROR_MESSAGE_BUFFER_POINTER:
        return "The error message buffer pointer is null.";
    case ZEQ_ERROR_MESSAGE_BUFFER_TOO_SMALL:
        return "The error message buffer is too small for the message and its terminating zero.";
    case ZEQ_INVALID_LANGUAGE_CODE:
        return "The language code is not supported: use \"EN\".";
    case ZEQ_INVALID_STATUS_CODE:
        return "The status code is not one of the library's status codes.";
    default:
        return nullptr;
    }
}

// Every status of the list has its sentence, and the list alone decides
// which codes have one.
#define ZEQ_HAS_MESSAGE(code, name) static_assert(Message(code) != nullptr, #name " has no message");
ZEQ_STATUS_LIST(ZEQ_HAS_MESSAGE)
#undef ZEQ_HAS_MESSAGE

constexpr bool Listed(std::uint32_t status)
{
    switch (status) {
#define ZEQ_LISTED_CASE(code, name) case code:
        ZEQ_STATUS_LIST(ZEQ_LISTED_CASE)
#undef ZEQ_LISTED_CASE
        return true;
    }
    return false;
}

} // namespace

const char *StatusText(std::uint32_t status)
{
    return Listed(status) ? Message(status) : nullptr;
}

} // namespace zeqlib
