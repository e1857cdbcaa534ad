// Every code a 32-bit status can take near the table, and the largest, to its
// name or to empty text. The expected names are written out here, apart from
// the header's list, so that a slip in the list shows.
#include "StatusCodeName.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>

namespace {

const std::map<std::uint32_t, std::string> Named = {
    {0, "ZEQ_SUCCESS"},
    {1, "ZEQ_INVALID_HANDLE"},
    {2, "ZEQ_DEVICE_NOT_FOUND"},
    {3, "ZEQ_DEVICE_NOT_OPENED"},
    {4, "ZEQ_IO_ERROR"},
    {5, "ZEQ_INSUFFICIENT_RESOURCES"},
    {20, "ZEQ_FAILED_TO_COMPLETE_COMMAND"},
    {21, "ZEQ_FAILED_TO_SYNCHRONIZE_DEVICE_VXENG"},
    {22, "ZEQ_INVALID_DEVICE_NAME_INDEX"},
    {23, "ZEQ_NULL_DEVICE_NAME_BUFFER_POINTER"},
    {24, "ZEQ_DEVICE_NAME_BUFFER_TOO_SMALL"},
    {25, "ZEQ_INVALID_DEVICE_NAME"},
    {26, "ZEQ_INVALID_LOCATION_ID"},
    {27, "ZEQ_DEVICE_IN_USE"},
    {28, "ZEQ_TOO_MANY_DEVICES"},
    {29, "ZEQ_INVALID_CLOCK_DIVISOR"},
    {30, "ZEQ_NULL_INPUT_OUTPUT_BUFFER_POINTER"},
    {31, "ZEQ_INVALID_NUMBER_BITS"},
    {32, "ZEQ_NULL_WRITE_DATA_BUFFER_POINTER"},
    {33, "ZEQ_INVALID_NUMBER_BYTES"},
    {34, "ZEQ_NUMBER_BYTES_TOO_SMALL"},
    {35, "ZEQ_INVALID_TAP_CONTROLLER_STATE"},
    {36, "ZEQ_NULL_READ_DATA_BUFFER_POINTER"},
    {37, "ZEQ_COMMAND_SEQUENCE_BUFFER_FULL"},
    {38, "ZEQ_NULL_READ_CMDS_DATA_BUFFER_POINTER"},
    {39, "ZEQ_NO_COMMAND_SEQUENCE"},
    {40, "ZEQ_INVALID_NUMBER_CLOCK_PULSES"},
    {41, "ZEQ_NULL_DLL_VERSION_BUFFER_POINTER"},
    {42, "ZEQ_DLL_VERSION_BUFFER_TOO_SMALL"},
    {43, "ZEQ_NULL_LANGUAGE_CODE_BUFFER_POINTER"},
    {44, "ZEQ_NULL_ERROR_MESSAGE_BUFFER_POINTER"},
    {45, "ZEQ_ERROR_MESSAGE_BUFFER_TOO_SMALL"},
    {46, "ZEQ_INVALID_LANGUAGE_CODE"},
    {47, "ZEQ_INVALID_STATUS_CODE"},
};

TEST(StatusCodeName, EveryCodeUpTo63AndTheLargestGiveTheirNameOrNothing)
{
    for (std::uint32_t code = 0; code <= 63; ++code) {
        const auto it = Named.find(code);
        EXPECT_EQ(std::string(StatusCodeName(code)), it == Named.end() ? "" : it->second) << "code " << code;
    }
    EXPECT_EQ(StatusCodeName(4294967295u), "");
    EXPECT_EQ(Named.size(), 34u);
}

} // namespace
