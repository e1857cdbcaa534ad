"""The facts of libzeqjtag's C contract (``zeqjtag.h``) that the binding needs.

Every value here mirrors one ``#define``, enumerator or list of the header;
the test ``python.contract`` reads the header and fails when the two differ,
so a change to the contract cannot pass unnoticed.
"""

from __future__ import annotations

import enum

# Buffer sizes the binding passes.
DEVICE_NAME_BUFFER_SIZE = 50  # ZEQ_DEVICE_NAME_BUFFER_SIZE
DLL_VERSION_BUFFER_SIZE = 10  # ZEQ_DLL_VERSION_BUFFER_SIZE
ERROR_MESSAGE_BUFFER_SIZE = 128  # ZEQ_ERROR_MESSAGE_BUFFER_SIZE
EXECUTE_BUFFER_SIZE = 131072  # ZEQ_EXECUTE_BUFFER_SIZE

# The limits of the arguments, inclusive.
MIN_SCAN_BITS = 2  # ZEQ_MIN_SCAN_BITS
MAX_SCAN_BITS = 524280  # ZEQ_MAX_SCAN_BITS
MAX_SCAN_BYTES = 65535  # ZEQ_MAX_SCAN_BYTES
MAX_CLOCK_DIVISOR = 65535  # ZEQ_MAX_CLOCK_DIVISOR
MIN_CLOCK_PULSES = 1  # ZEQ_MIN_CLOCK_PULSES
MAX_CLOCK_PULSES = 2000000000  # ZEQ_MAX_CLOCK_PULSES

TRUE = 0xFFFFFFFF  # ZEQ_TRUE
FALSE = 0  # ZEQ_FALSE


class TapState(enum.IntEnum):
    """The TAP controller state in which a scan ends (``ZEQ_TAP_*``)."""

    TEST_LOGIC_RESET = 1
    RUN_TEST_IDLE = 2
    PAUSE_DR = 3
    PAUSE_IR = 4
    SHIFT_DR = 5
    SHIFT_IR = 6


# ZEQ_STATUS_LIST: code -> name. Codes 6..19 and above 47 have no name.
STATUS_NAMES: dict[int, str] = {
    0: "ZEQ_SUCCESS",
    1: "ZEQ_INVALID_HANDLE",
    2: "ZEQ_DEVICE_NOT_FOUND",
    3: "ZEQ_DEVICE_NOT_OPENED",
    4: "ZEQ_IO_ERROR",
    5: "ZEQ_INSUFFICIENT_RESOURCES",
    20: "ZEQ_FAILED_TO_COMPLETE_COMMAND",
    21: "ZEQ_FAILED_TO_SYNCHRONIZE_DEVICE_VXENG",
    22: "ZEQ_INVALID_DEVICE_NAME_INDEX",
    23: "ZEQ_NULL_DEVICE_NAME_BUFFER_POINTER",
    24: "ZEQ_DEVICE_NAME_BUFFER_TOO_SMALL",
    25: "ZEQ_INVALID_DEVICE_NAME",
    26: "ZEQ_INVALID_LOCATION_ID",
    27: "ZEQ_DEVICE_IN_USE",
    28: "ZEQ_TOO_MANY_DEVICES",
    29: "ZEQ_INVALID_CLOCK_DIVISOR",
    30: "ZEQ_NULL_INPUT_OUTPUT_BUFFER_POINTER",
    31: "ZEQ_INVALID_NUMBER_BITS",
    32: "ZEQ_NULL_WRITE_DATA_BUFFER_POINTER",
    33: "ZEQ_INVALID_NUMBER_BYTES",
    34: "ZEQ_NUMBER_BYTES_TOO_SMALL",
    35: "ZEQ_INVALID_TAP_CONTROLLER_STATE",
    36: "ZEQ_NULL_READ_DATA_BUFFER_POINTER",
    37: "ZEQ_COMMAND_SEQUENCE_BUFFER_FULL",
    38: "ZEQ_NULL_READ_CMDS_DATA_BUFFER_POINTER",
    39: "ZEQ_NO_COMMAND_SEQUENCE",
    40: "ZEQ_INVALID_NUMBER_CLOCK_PULSES",
    41: "ZEQ_NULL_DLL_VERSION_BUFFER_POINTER",
    42: "ZEQ_DLL_VERSION_BUFFER_TOO_SMALL",
    43: "ZEQ_NULL_LANGUAGE_CODE_BUFFER_POINTER",
    44: "ZEQ_NULL_ERROR_MESSAGE_BUFFER_POINTER",
    45: "ZEQ_ERROR_MESSAGE_BUFFER_TOO_SMALL",
    46: "ZEQ_INVALID_LANGUAGE_CODE",
    47: "ZEQ_INVALID_STATUS_CODE",
}

STATUS_CODES: dict[str, int] = {name: code for code, name in STATUS_NAMES.items()}

# ZEQJTAG_ENTRY_POINTS: the 26 names, in the order the header lists them.
ENTRY_POINTS: tuple[str, ...] = (
    "JTAG_GetNumDevices",
    "JTAG_GetDeviceNameLocID",
    "JTAG_Open",
    "JTAG_OpenEx",
    "JTAG_Close",
    "JTAG_InitDevice",
    "JTAG_GetClock",
    "JTAG_SetClock",
    "JTAG_SetLoopback",
    "JTAG_GetGPIOs",
    "JTAG_SetGPIOs",
    "JTAG_Write",
    "JTAG_Read",
    "JTAG_WriteRead",
    "JTAG_GenerateClockPulses",
    "JTAG_ClearCmdSequence",
    "JTAG_ClearDeviceCmdSequence",
    "JTAG_AddWriteCmd",
    "JTAG_AddDeviceWriteCmd",
    "JTAG_AddReadCmd",
    "JTAG_AddDeviceReadCmd",
    "JTAG_AddWriteReadCmd",
    "JTAG_AddDeviceWriteReadCmd",
    "JTAG_ExecuteCmdSequence",
    "JTAG_GetDllVersion",
    "JTAG_GetErrorCodeString",
)


def status_name(status: int) -> str:
    """The status's name from ``ZEQ_STATUS_LIST``, or ``""`` for a code without one."""
    return STATUS_NAMES.get(status, "")


def bytes_for_bits(bit_count: int) -> int:
    """The bytes that ``bit_count`` scan bits fill (``ZEQ_BytesForBits``)."""
    return (bit_count + 7) // 8
