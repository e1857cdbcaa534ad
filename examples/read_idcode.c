/*
 * read_idcode: counts the adapters, opens the first and reads the IDCODE of
 * the device nearest TDO on its scan chain.
 *
 * Build against the installed development files, with pkg-config
 *     cc -o read_idcode read_idcode.c $(pkg-config --cflags --libs zeqjtag)
 * or with CMake (see CMakeLists.txt beside this file).
 *
 * With the simulated adapters of libzeqjtag and no ZEQJTAG_SIM_CONFIG it
 * prints
 *     2 adapters
 *     ZW4402D A (location 273): IDCODE 0x12345679
 */
#include <zeqjtag.h>

#include <stdio.h>

/* Prints the library's own message for a failed call; returns 1. */
static int fail(const char *call, ZEQ_STATUS status)
{
    char message[256];
    if (JTAG_GetErrorCodeString("EN", status, message, sizeof message) != ZEQ_SUCCESS)
        snprintf(message, sizeof message, "status %u", (unsigned)status);
    fprintf(stderr, "%s: %s\n", call, message);
    return 1;
}

int main(void)
{
    int32_t count = 0;
    ZEQ_STATUS status = JTAG_GetNumDevices(&count);
    if (status != ZEQ_SUCCESS)
        return fail("JTAG_GetNumDevices", status);
    printf("%d adapters\n", (int)count);
    if (count < 1)
        return 1;

    char name[64];
    int32_t location = 0;
    status = JTAG_GetDeviceNameLocID(0, name, sizeof name, &location);
    if (status != ZEQ_SUCCESS)
        return fail("JTAG_GetDeviceNameLocID", status);

    ZEQ_HANDLE handle = 0;
    status = JTAG_OpenEx(name, location, &handle);
    if (status != ZEQ_SUCCESS)
        return fail("JTAG_OpenEx", status);

    /* Initialising resets every TAP, which selects each device's IDCODE
       register (or BYPASS, for a device without one): the first 32 bits read
       from the data register path are the IDCODE of the device nearest TDO. */
    uint8_t bytes[4] = {0, 0, 0, 0};
    uint32_t bytesRead = 0;
    status = JTAG_InitDevice(handle, 0);
    if (status == ZEQ_SUCCESS)
        status = JTAG_Read(handle, ZEQ_FALSE, 32, bytes, &bytesRead, ZEQ_TAP_RUN_TEST_IDLE);
    if (status != ZEQ_SUCCESS) {
        JTAG_Close(handle);
        return fail("JTAG_InitDevice/JTAG_Read", status);
    }
    JTAG_Close(handle);

    /* The first bit on the wire is bit 0 of byte 0. */
    const uint32_t idcode =
        (uint32_t)bytes[0] | (uint32_t)bytes[1] << 8 | (uint32_t)bytes[2] << 16 | (uint32_t)bytes[3] << 24;
    if ((idcode & 1u) == 0) {
        printf("%s (location %d): the device nearest TDO has no IDCODE\n", name, (int)location);
        return 0;
    }
    printf("%s (location %d): IDCODE 0x%08X\n", name, (int)location, (unsigned)idcode);
    return 0;
}
